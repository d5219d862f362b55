// The plan of a loose or fuzzy search: the distinct positions of an entry's forms, each numbered
// once across them, with their spellings in the text's code page and how common those are; the
// keys of pieces of a form; and the tests of a line's bytes: by substring search, or the bits that
// a Presence test gives the positions.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graph/lattice.h"
#include "platform/codepage.h"
#include "search/find.h"
#include "search/presence.h"

namespace tessivar {

// The distinct positions of an entry's forms, each numbered once across them (its set), with its
// spellings in a code page (none when it has none) and how common those are.
struct PositionSets {
  std::map<std::u32string, std::size_t> numbered;
  std::vector<std::vector<std::string>> spellings;
  std::vector<std::uint64_t> cost;

  // The set of each position of `lattice`, whose positions must be among those numbered.
  std::vector<std::size_t> of(const Lattice& lattice) const;
  // Whether each of `sets` has a spelling.
  std::vector<bool> spelled(const std::vector<std::size_t>& sets) const;
  // Whether each set has a spelling.
  std::vector<bool> spelled() const;
  // The spellings of the sets that `marked` marks (indexed by set), in the sets' order.
  std::vector<std::vector<std::string>> spellingsOf(const std::vector<bool>& marked) const;
};
PositionSets positionSets(const std::vector<Lattice>& forms, const Codepage& codepage,
                          const Rarity& rarity);

// A Presence test of the sets that `tested` marks (indexed by set, each with a spelling), and the
// bit it gives each set: one to each of those, the rarest by the sets' cost first, and 0 to the
// rest (as to those from the 64th on); no test when none is marked.
struct PresenceTest {
  std::optional<Presence> presence;
  std::vector<std::uint64_t> bits;
};
PresenceTest presenceTest(const PositionSets& sets, const std::vector<bool>& tested);

// Whether loose search tests a line's bytes for its forms' positions by substring search, as for
// the entry's folded text alone (`forms` holding no other), rather than with a Presence, as for
// forms in pinyin, whose positions may have hundreds of spellings each.
inline bool bySubstrings(const std::vector<Lattice>& forms) { return forms.size() == 1; }

// Whether `text` holds some spelling of each of these positions (`spellings` of each), anywhere.
bool holdsEach(std::string_view text, const std::vector<std::vector<std::string>>& spellings);

// The bits of a Presence test that each edge of a form needs held (by `bits` of its position's set,
// `sets` of each position), and all of those of the edges that its every way takes.
struct EdgeBits {
  std::vector<std::uint64_t> need;
  std::uint64_t common = 0;
};
EdgeBits edgeBits(const Lattice& form, const std::vector<std::size_t>& sets,
                  const std::vector<std::uint64_t>& bits);

// The key of the piece of `form` from node `a` to node `b` (a < b, both narrows()): positions
// that each of its ways there takes one of, as rare together as cheapestCut() finds, by the
// commonness of their sets (`sets` of each position); those with no spelling are left out, as no
// way that the text holds as it stands takes them.
std::vector<std::uint32_t> keyOf(const Lattice& form, std::uint32_t a, std::uint32_t b,
                                 const PositionSets& positions,
                                 const std::vector<std::size_t>& sets);

// `form` cut at nodes that its every way passes into `count` (> 0) pieces [from, to], as even as
// can be (the first ones a step between two such nodes longer), in order; none when it has too
// few such nodes.
std::vector<std::pair<std::uint32_t, std::uint32_t>> evenPieces(const Lattice& form,
                                                                std::size_t count);

}  // namespace tessivar
