// Hit sources: the ways of draining a matcher that the dialogue pages through.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/matcher.h"

namespace tessivar {

enum class Order {
  kFile,  // as the matcher finds them, each as soon as it is found
  kBest,  // fewest differences first, file order among equals (every hit found first)
};

// How entries are looked for: as typed, by default.
struct Search {
  // A line is a hit when its folded text (fold.h) holds the folded entry.
  bool loose = false;
  // A line is a hit when a stretch of its folded text is within a few differences of the folded
  // entry (fuzzyMatcher(), with `differences` as asked); the hits come fewest differences first.
  bool fuzzy = false;
  std::optional<unsigned> differences;
  // Under the reader options (-l, -Z, -p, -t): the anthology read as poems, which must outlive
  // every Source made with it. An entry is then a query of words (query.h); loose and fuzzy
  // entries may run across the line breaks of a poem's body; title hits come first.
  const PoemIndex* poems = nullptr;
};

// What an entry asks for.
enum class Asks {
  kNothing,  // nothing: it is taken as an empty line (asksNothing())
  kNoWord,   // under the reader options, NOT words alone: nothing is looked for, and the reader
             // is told that one word to look for is needed
  kLines,    // the lines that hold it, each with its excerpt (or its poem, with -p)
  kPoems,    // under the reader options, several words, NOT words or a field: whole poems, each
             // once, with every word marked, and the tally
};
Asks asks(const std::string& entry, const Search& search);

// The hits of one query, in the order asked for.
class Source {
 public:
  Source(std::unique_ptr<Matcher> matcher, Order order);
  // The next hit, or nullopt once there are no more.
  std::optional<Hit> next();
  const Matcher& matcher() const { return *matcher_; }

 private:
  std::unique_ptr<Matcher> matcher_;
  Order order_;
  std::vector<Hit> ranked_;  // kBest: every hit, sorted
  std::size_t taken_ = 0;
};

// Whether `entry` (UTF-8) asks for nothing, and is taken as an empty line: it is empty or, in
// loose and fuzzy search, folds to nothing (punctuation and white space only).
bool asksNothing(const std::string& entry, const Search& search);

// The hits of `entry` (UTF-8, not empty) in the mode that `search` asks for, in its order.
// `texts` must outlive the result.
Source sourceFor(const Texts& texts, const Rarity& rarity, const std::string& entry,
                 const Search& search);

}  // namespace tessivar
