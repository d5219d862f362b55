// The plan of a loose or fuzzy search: the distinct positions of an entry's forms, each numbered
// once across them, with their spellings in the text's code page and how common those are; the
// keys of stretches of a form; and the bits that a Presence test gives the positions.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "search/find.h"
#include "graph/lattice.h"
#include "search/presence.h"

namespace tessivar {

// Every spelling in `codepage` of the characters that fold to those of `position`, each once;
// empty when none has one.
std::vector<std::string> spellingsOf(const Codepage& codepage, const std::u32string& position);

// How common spellings are in the text, by each one's rarest byte.
std::uint64_t commonness(const std::vector<std::string>& spellings, const Rarity& rarity);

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
  // The spellings of the sets that `marked` marks (indexed by set), in the sets' order.
  std::vector<std::vector<std::string>> spellingsOf(const std::vector<bool>& marked) const;
};
PositionSets positionSets(const std::vector<Lattice>& forms, const Codepage& codepage,
                          const Rarity& rarity);

// The bit of a Presence for each of some sets of spellings: the sets that `tested` marks (each with
// a spelling), the rarest by `cost` first, each get one, and the rest 0 (as do those from the 64th
// on). `order` gets the tested sets, in the order to make the Presence with.
std::vector<std::uint64_t> presenceBits(const std::vector<std::uint64_t>& cost,
                                        const std::vector<bool>& tested,
                                        std::vector<std::size_t>& order);

// A Presence test of the sets that `tested` marks (indexed by set, each with a spelling), made as
// presenceBits() orders them, and the bit it gives each set; no test when none is marked.
struct PresenceTest {
  std::optional<Presence> presence;
  std::vector<std::uint64_t> bits;
};
PresenceTest presenceTest(const PositionSets& sets, const std::vector<bool>& tested);

// The bits of a Presence test that each edge of a form needs held (by `bits` of its position's set,
// `sets` of each position), and all of those of the edges that its every way takes.
struct EdgeBits {
  std::vector<std::uint64_t> need;
  std::uint64_t common = 0;
};
EdgeBits edgeBits(const Lattice& form, const std::vector<std::size_t>& sets,
                  const std::vector<std::uint64_t>& bits);

// The key of the stretch of `form` from node `a` to node `b` (a < b, both narrows()): positions
// that each of its ways there takes one of, as rare together as cheapestCut() finds, by the
// commonness of their sets (`sets` of each position); those with no spelling are left out, as no
// way that the text holds as it stands takes them.
std::vector<std::uint32_t> keyOf(const Lattice& form, std::uint32_t a, std::uint32_t b,
                                 const PositionSets& positions,
                                 const std::vector<std::size_t>& sets);

// `form` cut at nodes that its every way passes into `count` (> 0) stretches [from, to], as even as
// can be (the first ones a stretch between two such nodes longer), in order; none when it has too
// few such nodes.
std::vector<std::pair<std::uint32_t, std::uint32_t>> evenStretches(const Lattice& form,
                                                                   std::size_t count);

}  // namespace tessivar
