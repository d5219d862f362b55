// Hit sources: the ways of draining a matcher that the dialogue pages through.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search/matcher.h"

namespace tessivar {

enum class Order {
  kFile,  // as the matcher finds them, each as soon as it is found
  kBest,  // fewest differences first, file order among equals (every hit found first)
  // Under the reader options, every hit found first, by titleRank(): the title hits before the
  // rest, first those whose title is their match, then those whose title starts with it, then
  // the others; within each, fewest differences first, file order among equals.
  kTitlesFirst,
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
  // When given, a search under way stops soon after it is set: the matcher then yields no more
  // hits, as if none were left. It must outlive the matchers made with it.
  const std::atomic<bool>* stop = nullptr;
};

// What an entry asks for.
enum class Asks {
  kNothing,  // nothing: it is taken as an empty line
  kNoWord,   // under the reader options, NOT words alone: nothing is looked for, and the reader
             // is told that one word to look for is needed
  kNoValue,  // under the reader options, a field that takes no word (BareField): nothing is looked
             // for, and the reader is told what the field needs
  kLines,    // the lines that hold it, each with its excerpt (or its poem, with -p)
  kPoems,    // under the reader options, several words, NOT words or a field: whole poems, each
             // once, with every word marked, and the tally
};
// Without search.poems, kNothing when the entry is empty or, in loose and fuzzy search, folds to
// nothing (punctuation and white space only), else kLines. With it, by the terms of
// parseQuery(entry) that ask something (in loose and fuzzy search, those that do not fold to
// nothing; fields, which are loose, always so): kNoValue when a field takes no word (whatever
// the terms), kNothing for none, kNoWord when all are NOT terms, kPoems for several terms not
// negated, or any NOT term or field, else kLines.
Asks asks(const std::string& entry, const Search& search);

// How a hit stands to the title of its poem, the sooner first: the match within the title is the
// whole title (but for what folds to nothing), starts it, lies elsewhere in it, or the hit is no
// title hit.
enum class TitleHit : unsigned { kWholeTitle, kTitleStart, kInTitle, kNone };
// Where a hit ranks under Order::kTitlesFirst, the lesser sooner.
struct TitleRank {
  TitleHit grade;
  unsigned cost;  // a title hit's: its match's within the title; another's: the hit's own
  auto operator<=>(const TitleRank&) const = default;
};
// The rank of `hit`, one of `matcher`'s. It is a title hit when it lies in a titled poem's title
// line and the entry's match, measured again within the title alone (titleParts(), between 【
// and 】: matcher.within()), is still found: in exact and loose search a match wholly inside the
// title, in fuzzy search a stretch of the title within the budget by itself. So a match that runs
// on from the title into the author (饯远】沈 of 【饯远】沈某 for 饯远沈) is none, unless the part
// in the title is near enough alone (明月 of 【明月】丁 for 明月夜 with one difference). Its grade
// and cost are those of that match.
TitleRank titleRank(const Texts& texts, const PoemIndex& poems, const Matcher& matcher,
                    const Hit& hit);

// The hits of one query, in the order asked for.
class Source {
 public:
  // kFile or kBest.
  Source(std::unique_ptr<Matcher> matcher, Order order);
  // kTitlesFirst, in the titled poems of `poems`; `texts` and `poems` must outlive the source.
  Source(std::unique_ptr<Matcher> matcher, const Texts& texts, const PoemIndex& poems);
  // The next hit, or nullopt once there are no more.
  std::optional<Hit> next();
  const Matcher& matcher() const { return *matcher_; }

 private:
  std::unique_ptr<Matcher> matcher_;
  Order order_;
  std::vector<Hit> ranked_;  // kBest: every hit, sorted; kTitlesFirst: the title hits, sorted
  std::size_t taken_ = 0;
  // kTitlesFirst: the other hits, in order, held compactly (a common word has hundreds of
  // thousands), and their spans, one after the other.
  struct Kept {
    std::uint32_t line;   // its start
    std::uint32_t spans;  // the first of its spans in spans_
    std::uint32_t count;  // how many
    unsigned cost;
  };
  const Texts* texts_ = nullptr;
  std::vector<Kept> kept_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;
  std::size_t keptTaken_ = 0;
};

// The matcher that sourceFor() drains for `entry` (UTF-8): under the reader options the one of
// its word (kLines) or poemMatcher()'s (kPoems), else the one of the mode; nullptr when the entry
// asks for nothing (asks(): kNothing, kNoWord or kNoValue). `texts` (and search.poems) must outlive
// it. Like every matcher it serves one thread at a time: marks() may keep what it last found.
std::unique_ptr<Matcher> matcherFor(const Texts& texts, const Rarity& rarity,
                                    const std::string& entry, const Search& search);

// The hits of `entry` (UTF-8, not empty) in the mode that `search` asks for, in its order.
// `texts` must outlive the result. Under the reader options (search.poems), by what
// asks(entry, search) says: kLines, the hits of the entry's one word in the mode, title hits
// first (Order::kTitlesFirst); kPoems, poemMatcher()'s, in file order; otherwise none.
Source sourceFor(const Texts& texts, const Rarity& rarity, const std::string& entry,
                 const Search& search);

}  // namespace tessivar
