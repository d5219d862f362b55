#include "search/plan.h"

#include <algorithm>
#include <unordered_set>

#include "fold/fold.h"
#include "search/presence.h"
#include "text/utf8.h"

namespace tessivar {

std::vector<std::string> spellingsOf(const Codepage& codepage, const std::u32string& position) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const char32_t c : position)
    for (const char32_t each : unfolded(c))
      if (std::optional<std::string> spelled = codepage.encode(utf8Of(each)))
        if (seen.insert(*spelled).second) out.push_back(std::move(*spelled));
  return out;
}

std::uint64_t commonness(const std::vector<std::string>& spellings, const Rarity& rarity) {
  std::uint64_t sum = 0;
  for (const std::string& spelled : spellings) {
    std::uint32_t rarest = UINT32_MAX;
    for (const char b : spelled)
      rarest = std::min(rarest, rarity.counts[static_cast<unsigned char>(b)]);
    sum += rarest;
  }
  return sum;
}

std::vector<std::size_t> PositionSets::of(const Lattice& lattice) const {
  std::vector<std::size_t> out;
  for (const std::u32string& position : lattice.positions) out.push_back(numbered.at(position));
  return out;
}

PositionSets positionSets(const std::vector<Lattice>& readings, const Codepage& codepage,
                          const Rarity& rarity) {
  PositionSets out;
  for (const Lattice& lattice : readings)
    for (const std::u32string& position : lattice.positions)
      if (out.numbered.emplace(position, out.spellings.size()).second) {
        out.spellings.push_back(spellingsOf(codepage, position));
        out.cost.push_back(commonness(out.spellings.back(), rarity));
      }
  return out;
}

std::vector<std::uint64_t> presenceBits(const std::vector<std::uint64_t>& cost,
                                        const std::vector<bool>& tested,
                                        std::vector<std::size_t>& order) {
  order.clear();
  for (std::size_t k = 0; k < cost.size(); ++k)
    if (tested[k]) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cost[a] < cost[b]; });
  std::vector<std::uint64_t> bits(cost.size(), 0);
  for (std::size_t k = 0; k < order.size(); ++k) bits[order[k]] = Presence::bit(k);
  return bits;
}

}  // namespace tessivar
