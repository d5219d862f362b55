// What loose and fuzzy search look for: an entry read every way it may be, and the spellings of
// its positions in the text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anthology/texts.h"
#include "graph/lattice.h"
#include "platform/codepage.h"
#include "search/find.h"

namespace tessivar {

// The ways to read `entry` (UTF-8): first its folded text as a chain (with no edges when it folds
// to nothing), then, if it may be read as pinyin (pinyin.h), the graph of those ways, each
// syllable a position of the characters that read it.
std::vector<Lattice> latticesOf(std::string_view entry);

// Every spelling in `codepage` of the characters that fold to those of `position`, each once;
// empty when none has one.
std::vector<std::string> spellingsOf(const Codepage& codepage, const std::u32string& position);

// How common spellings are in the text, by each one's rarest byte.
std::uint64_t commonness(const std::vector<std::string>& spellings, const Rarity& rarity);

// The distinct positions of an entry's readings, each numbered once across them, with its
// spellings in a code page (none when it has none) and how common those are.
struct PositionSets {
  std::map<std::u32string, std::size_t> numbered;
  std::vector<std::vector<std::string>> spellings;
  std::vector<std::uint64_t> cost;

  // The number of each position of `lattice`, whose positions must be among those numbered.
  std::vector<std::size_t> of(const Lattice& lattice) const;
};
PositionSets positionSets(const std::vector<Lattice>& readings, const Codepage& codepage,
                          const Rarity& rarity);

// The bit of a Presence for each of some sets of spellings: the sets that `tested` marks (each with
// a spelling), the rarest by `cost` first, each get one, and the rest 0 (as do those from the 64th
// on). `order` gets the tested sets, in the order to make the Presence with.
std::vector<std::uint64_t> presenceBits(const std::vector<std::uint64_t>& cost,
                                        const std::vector<bool>& tested,
                                        std::vector<std::size_t>& order);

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

// A quick test of which of some sets of spellings a stretch of text may hold one of: a test that
// a line passes whenever it holds them, failed by most lines that don't, without finding where
// characters start. Only the first 64 sets are tested.
class Presence {
 public:
  // `sets`: the spellings of each set, none empty.
  explicit Presence(const std::vector<std::vector<std::string>>& sets);
  // Bit k (k < 64) set when `text` may hold a spelling of set k.
  std::uint64_t held(std::string_view text) const;
  // The bit of set k (0 from 64 sets on: nothing to ask).
  static std::uint64_t bit(std::size_t k) { return k < 64 ? std::uint64_t{1} << k : 0; }

 private:
  // The sets with a spelling that starts with each pair of bytes (of one byte: with it and any
  // other), and by a hash of the first three bytes of spellings of three or more, each as an
  // index into masks_.
  std::vector<std::uint8_t> pairs_, triples_;
  std::vector<std::uint64_t> masks_;
};

}  // namespace tessivar
