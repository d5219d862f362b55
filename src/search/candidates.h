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

// Whether a matcher with a Presence test (`presence`) should take every line of `texts` as a
// candidate rather than only those that `scan` stops in: where its one-pass scan stopsOften(),
// and the test can be trusted (not in a code page whose text may hold a character in a spelling
// other than its own, as GB18030's may).
bool testsEveryLine(const Texts& texts, const KeyScan& scan, bool presence);

// The next candidate line at or after `from`, which is then moved past it: the line that starts
// there when `everyLine`, else the line of the scan's next key; nullopt at the end of the text.
std::optional<Line> nextCandidate(const Texts& texts, KeyScan& scan, bool everyLine,
                                  std::size_t& from);

}  // namespace tessivar
