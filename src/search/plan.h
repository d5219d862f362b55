// The plan of a loose or fuzzy search: the positions of an entry's forms, each numbered once,
// their spellings in the text's code page and how common those are, and their bits of a Presence.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "search/find.h"
#include "search/lattice.h"

namespace tessivar {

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

}  // namespace tessivar
