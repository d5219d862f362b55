// The candidate lines of a loose or fuzzy search: those that hold a key of the entry, found by one
// scan over the text, or every line.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anthology/texts.h"
#include "platform/codepage.h"
#include "search/find.h"
#include "search/matcher.h"

namespace tessivar {

// The candidate lines of a loose or fuzzy search, in file order, each once: the lines that hold a
// key, found by one scan over the text, or every line. A line that holds no key is no hit.
class Candidates {
 public:
  // What the search tells of itself beside its keys.
  struct Search {
    bool keyless = false;   // some form of the entry has no key: every line is a candidate
    bool presence = false;  // each candidate's bytes are tested with a Presence first
    // When given and set, next() finds no more candidates (Search::stop, source.h).
    const std::atomic<bool>* stop = nullptr;
  };

  // `keys`: the spellings of each key position, none empty. A search with a Presence has every
  // line a candidate where the one-pass scan for the keys would stop at most lines and
  // bytesTell(). `texts` must outlive the object; `rarity` is read only here.
  Candidates(const Texts& texts, const Rarity& rarity, std::vector<std::vector<std::string>> keys,
             Search search, Walk walk = Walk::kChosen);
  ~Candidates();
  Candidates(const Candidates&) = delete;
  Candidates& operator=(const Candidates&) = delete;
  // Whether a line's stored bytes tell which spellings it holds, so that a search may pass over a
  // candidate that lacks those of a hit before converting it: not in a code page whose text may
  // hold a character in a spelling other than its own, as GB18030's may.
  bool bytesTell() const { return bytesTell_; }
  // Whether every line is a candidate: the keys are too common to be looked for, or some form has
  // none.
  bool everyLine() const { return everyLine_; }
  // The next candidate line after the last one (the first, at the start), or nullopt when there
  // is none left, or once the search's stop is set (looked at every few thousand candidates).
  std::optional<Line> next();
  // Where the first key of the last candidate is (an offset into the text, in that line), or its
  // start when every line is a candidate.
  std::size_t keyAt() const { return keyAt_; }

 private:
  class KeyScan;  // the scan for the keys

  const Texts& texts_;
  std::unique_ptr<KeyScan> scan_;
  bool bytesTell_;
  bool everyLine_;        // every line is a candidate, not only those with a key
  std::size_t from_ = 0;  // where the next candidate is looked for: a line start
  std::size_t keyAt_ = 0;
  const std::atomic<bool>* stop_;
  unsigned sinceStopLooked_ = 0;
};

}  // namespace tessivar
