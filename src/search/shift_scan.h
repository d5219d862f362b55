// A bit-parallel scan of the stored characters for where loose matches end, under the reader
// options: the nodes of each form's lattice that the text read so far reaches are the bits of a
// word, moved on by each stored character with a few shifts and masks, looked up by its spelling
// in a table made once for the entry. No line is converted or folded.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "anthology/poem_index.h"
#include "anthology/texts.h"
#include "graph/lattice.h"
#include "search/plan.h"

namespace tessivar {

// Where the matches of some forms end in the text read as poems: a title line or heading line on
// its own, and each poem's body as one run, its line breaks, punctuation and every character that
// folds to nothing (fold.h) passed over as loose search drops them. A form matches where its
// lattice has a path whose every edge admits, in turn, the folded form of the characters read.
class ShiftScan {
 public:
  // The scan for `forms` (each with the set in `positions` of each of its positions, `setsOf`),
  // when the code page suits it and the forms are small enough: characters of one or two bytes
  // told by the first (Codepage::lengthByFirstByte()), every character stored in the spelling
  // that positionSets() finds (Codepage::spellsOnce()), each form of at most 64 nodes (and at most
  // 32 forms) whose edges go forward by at most kSpans distinct steps, and at most kClasses
  // different sets of positions that a character takes. nullopt otherwise, the search then going as
  // before. `texts` and `poems` must outlive it, and `stop` too when given: once it is set, the
  // scan finds no more ends (it looks at it every few thousand runs).
  static std::optional<ShiftScan> make(const Texts& texts, const PoemIndex& poems,
                                       const std::vector<Lattice>& forms,
                                       const std::vector<std::vector<std::size_t>>& setsOf,
                                       const PositionSets& positions,
                                       const std::atomic<bool>* stop = nullptr);

  // The offset of the first stored character at or after `from` where a match of some form ends
  // (at its last character), or npos when none is left. `from` never less than the last time's:
  // the text is read once over all the calls.
  std::size_t nextEnd(std::size_t from);
  // Whether a match that ends where nextEnd() last said may start in an earlier line: whether some
  // node beyond the first was reached at the line break before that end, in its run. When not,
  // every match that ends there starts in the end's own line.
  bool carried() const { return carried_; }

  static constexpr std::size_t kSpans = 8;
  static constexpr std::size_t kClasses = 250;

 private:
  ShiftScan(const Texts& texts, const PoemIndex& poems) : texts_(&texts), poems_(&poems) {}
  // What a spelling is, in table_: not yet known, a character that folds to one admitted by no
  // edge, one that is dropped, or the first of the classes (the characters admitted by the same
  // positions).
  enum : std::uint8_t {
    kUnknownChar = 0,
    kOtherChar = 1,
    kDroppedChar = 2,
    kBreakChar = 3,  // LF: dropped, and where carried() is told
    kFirstClass = 4
  };
  // What the spelling of `key` (table_'s index) is, kOtherChar or kDroppedChar, found by
  // converting it.
  std::uint8_t resolve(std::uint32_t key);

  // Each form: the bit of its last node, and the steps its edges go forward by.
  struct Form {
    std::uint64_t accept = 0;
    std::vector<std::uint32_t> spans;
  };

  const Texts* texts_;  // pointers, so that a scan may be assigned
  const PoemIndex* poems_;
  std::array<std::uint8_t, 256> length_{};
  std::vector<std::uint8_t> table_;  // by spelling: a byte b at b, a pair (b1, b2) at 256 + b1b2
  std::vector<Form> forms_;
  // By class, then form, then step: the nodes that an edge of that step admitting the class
  // leaves.
  std::vector<std::uint64_t> masks_;
  std::size_t perClass_ = 0;  // masks per class
  std::vector<std::uint32_t>
      firstMask_;                       // by form: its first mask's index in a class's; and the end
  std::vector<std::uint32_t> shifts_;   // by mask's index in a class's: its step
  std::vector<std::uint32_t> touched_;  // by class: the forms (as bits) that an edge of it is in
  std::vector<std::uint64_t> state_;    // each form's nodes reached; node 0 always
  // Where the scan is: the poem, the end of the run it reads (a title line, or a body), and the
  // next byte.
  std::size_t poem_ = 0, runEnd_ = 0, at_ = 0;
  bool started_ = false;
  bool carried_ = false;
  const std::atomic<bool>* stop_ = nullptr;
  unsigned sinceStopLooked_ = 0;
};

}  // namespace tessivar
