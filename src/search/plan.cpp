/*
 * Prepares what a search needs to pick out text that may hold a form, a Lattice whose edges point
 * at positions. positionSets comes first: it numbers the distinct positions across the forms, and
 * the spellings, costs and bits are indexed by those numbers. PositionSets::of turns a form's own
 * position indices into set numbers, which edgeBits and keyOf take as `sets`. presenceTest gives
 * the cheapest tested sets a bit, and edgeBits carries the bits over to a form's edges. keyOf and
 * evenPieces work on the form's graph, choosing positions to look for and dividing it into
 * consecutive stretches.
 */
#include "search/plan.h"

#include <algorithm>
#include <unordered_set>

#include "fold/fold.h"
#include "search/presence.h"
#include "text/utf8.h"

namespace tessivar {

namespace {

// Every spelling in `codepage` of the characters that fold to those of `position`, each once;
// empty when none has one.
std::vector<std::string> spellingsOf(const Codepage& codepage, const std::u32string& position) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const char32_t c : position)
    for (const char32_t each : unfolded(c))
      if (std::optional<std::string> spelled = codepage.encode(utf8Of(each)))
        if (seen.insert(*spelled).second) out.push_back(std::move(*spelled));
  return out;
}

// How common spellings are in the text, by each one's rarest byte.
std::uint64_t commonness(const std::vector<std::string>& spellings, const Rarity& rarity) {
  // A spelling with byte counts 900 and 40 adds 40; a second whose rarest byte counts 7 makes 47.
  // A set without spellings costs 0, the cheapest there is.
  std::uint64_t sum = 0;
  for (const std::string& spelled : spellings) {
    std::uint32_t rarest = UINT32_MAX;
    for (const char b : spelled)
      rarest = std::min(rarest, rarity.counts[static_cast<unsigned char>(b)]);
    sum += rarest;
  }
  return sum;
}

// The bit of a Presence for each of some sets of spellings: the sets that `tested` marks (each with
// a spelling), the rarest by `cost` first, each get one, and the rest 0 (as do those from the 64th
// on). `order` gets the tested sets, in the order to make the Presence with.
std::vector<std::uint64_t> presenceBits(const std::vector<std::uint64_t>& cost,
                                        const std::vector<bool>& tested,
                                        std::vector<std::size_t>& order) {
  order.clear();
  for (std::size_t k = 0; k < cost.size(); ++k)
    if (tested[k]) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cost[a] < cost[b]; });
  std::vector<std::uint64_t> bits(cost.size(), 0);
  // With costs 50, 10, 30 and only the first and last tested, `order` is 2, 0 and the bits are 2,
  // 0, 1.
  for (std::size_t k = 0; k < order.size(); ++k) bits[order[k]] = Presence::bit(k);
  return bits;
}

}  // namespace

// The result is indexed like the form's positions; at() throws for a position that was never
// numbered.
std::vector<std::size_t> PositionSets::of(const Lattice& lattice) const {
  std::vector<std::size_t> out;
  for (const std::u32string& position : lattice.positions) out.push_back(numbered.at(position));
  return out;
}

std::vector<bool> PositionSets::spelled(const std::vector<std::size_t>& sets) const {
  std::vector<bool> out(sets.size());
  for (std::size_t k = 0; k < sets.size(); ++k) out[k] = !spellings[sets[k]].empty();
  return out;
}

// Indexed by set number, so it fits the marks that presenceTest and spellingsOf take, unlike the
// overload above, which answers in the order of `sets`.
std::vector<bool> PositionSets::spelled() const {
  std::vector<bool> out(spellings.size());
  for (std::size_t k = 0; k < spellings.size(); ++k) out[k] = !spellings[k].empty();
  return out;
}

std::vector<std::vector<std::string>> PositionSets::spellingsOf(
    const std::vector<bool>& marked) const {
  std::vector<std::vector<std::string>> out;
  for (std::size_t k = 0; k < marked.size(); ++k)
    if (marked[k]) out.push_back(spellings[k]);
  return out;
}

PositionSets positionSets(const std::vector<Lattice>& forms, const Codepage& codepage,
                          const Rarity& rarity) {
  // A new position's number is the size of `spellings` before it is added, so the two vectors must
  // grow together, once for each new position.
  PositionSets out;
  for (const Lattice& form : forms)
    for (const std::u32string& position : form.positions)
      if (out.numbered.emplace(position, out.spellings.size()).second) {
        out.spellings.push_back(spellingsOf(codepage, position));
        out.cost.push_back(commonness(out.spellings.back(), rarity));
      }
  return out;
}

PresenceTest presenceTest(const PositionSets& sets, const std::vector<bool>& tested) {
  PresenceTest out;
  std::vector<std::size_t> order;
  out.bits = presenceBits(sets.cost, tested, order);
  if (order.empty()) return out;
  std::vector<std::vector<std::string>> spellings;
  // The Presence numbers its sets as they are passed, so they must follow `order` for its bits to
  // agree with out.bits.
  for (const std::size_t k : order) spellings.push_back(sets.spellings[k]);
  out.presence.emplace(spellings);
  return out;
}

// True when `spellings` is empty, but false as soon as one of its sets has no spelling.
bool holdsEach(std::string_view text, const std::vector<std::vector<std::string>>& spellings) {
  return std::all_of(spellings.begin(), spellings.end(), [&](const std::vector<std::string>& each) {
    return std::any_of(each.begin(), each.end(), [&](const std::string& s) {
      return text.find(s) != std::string_view::npos;
    });
  });
}

EdgeBits edgeBits(const Lattice& form, const std::vector<std::size_t>& sets,
                  const std::vector<std::uint64_t>& bits) {
  EdgeBits out;
  for (const Lattice::Edge& edge : form.edges) out.need.push_back(bits[sets[edge.position]]);
  // Indexes out.need by edge, so that must be filled first. A set without a bit adds 0 and asks
  // nothing.
  for (const std::uint32_t e : needed(form)) out.common |= out.need[e];
  return out;
}

std::vector<std::uint32_t> keyOf(const Lattice& form, std::uint32_t a, std::uint32_t b,
                                 const PositionSets& positions,
                                 const std::vector<std::size_t>& sets) {
  std::vector<std::uint64_t> cost;
  for (const std::size_t set : sets) cost.push_back(positions.cost[set]);
  std::vector<std::uint32_t> key = cheapestCut(form, a, b, cost);
  // A position without spellings gives a scan nothing to find, so it is dropped after the cut; the
  // key may end up empty.
  std::erase_if(key, [&](std::uint32_t p) { return positions.spellings[sets[p]].empty(); });
  return key;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> evenPieces(const Lattice& form,
                                                                std::size_t count) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  const std::vector<std::uint32_t> narrow = narrows(form);
  const std::size_t units = narrow.size() - 1;
  if (units < count) return out;
  for (std::size_t k = 0; k < count; ++k) {
    // The first units % count pieces take one unit more: 7 units in 3 pieces give 0-3, 3-5 and
    // 5-7, each starting where the one before ends.
    const std::size_t first = k * (units / count) + std::min(k, units % count);
    const std::size_t last = first + units / count + (k < units % count ? 1 : 0);
    out.emplace_back(narrow[first], narrow[last]);
  }
  return out;
}

}  // namespace tessivar
