// The candidate lines of a loose or fuzzy search: those that hold a key of the entry, found by one
// scan over the text, or every line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anthology/texts.h"
#include "platform/codepage.h"
#include "search/find.h"

namespace tessivar {

// The scan for the keys of an entry: the spellings of some of its positions, any of which a
// candidate line holds.
class KeyScan {
 public:
  // `keys`: the spellings of each key position, none empty. The spellings of a key with a
  // spelling of one byte (a Latin letter's) are looked for one by one, the others in one pass.
  KeyScan(std::vector<std::vector<std::string>> keys, const Rarity& rarity,
          const Codepage& codepage);
  KeyScan(const KeyScan&) = delete;
  KeyScan& operator=(const KeyScan&) = delete;
  // The first occurrence of a spelling at or after `from` in `text` (the text searched each time,
  // `from` never less than the last time), or npos.
  std::size_t next(std::string_view text, std::size_t from);
  // The spellings looked for in one pass, if any.
  const Needles* together() const { return needles_ ? &*needles_ : nullptr; }

 private:
  std::vector<std::string> alone_, together_;
  std::optional<Needles> needles_;   // together_, in one pass
  std::vector<Needle> each_;         // alone_, one by one
  std::vector<std::size_t> nextOf_;  // each one's next occurrence; npos once there is none
  bool started_ = false;             // whether nextOf_ has been looked for
};

// Whether the one-pass scan for `needles` (findAny()) would stop so often in `text`, judged on
// a sample of it, that testing every line with a Presence costs less.
bool stopsOften(std::string_view text, const Needles& needles);

// Which lines a search takes as candidates. kChosen: as Candidates chooses. The others force its
// choice where it has one (they give the same hits, but for the time taken): kEveryLine, every
// line; kKeyLines, only the lines with a key, unless a form has none.
enum class Walk { kChosen, kEveryLine, kKeyLines };

// The candidate lines of a loose or fuzzy search, in file order, each once: the lines that hold a
// key, found by one scan over the text, or every line. A line that holds no key is no hit.
class Candidates {
 public:
  // `keys`: the spellings of each key position, none empty; `keyless`: some form of the entry
  // has no key, and every line is a candidate. `presence`: the search tests each candidate's
  // bytes with a Presence first, which makes every line a candidate where the scan for the keys
  // stopsOften() and bytesTell(). `texts` must outlive the object; `rarity` is read only here.
  Candidates(const Texts& texts, const Rarity& rarity, std::vector<std::vector<std::string>> keys,
             bool keyless, bool presence, Walk walk = Walk::kChosen);
  Candidates(const Candidates&) = delete;
  Candidates& operator=(const Candidates&) = delete;
  // Whether a line's stored bytes tell which spellings it holds, so that a search may pass over a
  // candidate that lacks those of a hit before converting it: not in a code page whose text may
  // hold a character in a spelling other than its own, as GB18030's may.
  bool bytesTell() const { return bytesTell_; }
  // The next candidate line after the last one (the first, at the start), or nullopt when there
  // is none left.
  std::optional<Line> next();

 private:
  const Texts& texts_;
  KeyScan scan_;
  bool bytesTell_;
  bool everyLine_;        // every line is a candidate, not only those with a key
  std::size_t from_ = 0;  // where the next candidate is looked for: a line start
};

}  // namespace tessivar
