// Sellers' dynamic programme (the edit distance with the start in the text left free), a column
// for each character of the text, with Ukkonen's cut-off: rows below the last one within the
// bound are not computed, since a cell is never less than the one diagonally above it (as holds
// for any costs that are not negative, a character left out costing as much as one added).
#include "search/distance.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace tessivar {

namespace {

// What a character left out or added costs, in halves.
constexpr unsigned kWhole = 2;

// The cost in halves of the character `c` of the text standing at `position`, whose slips are
// `slips` (none when empty): 0 when it admits it, 1 for a slip, else kWhole.
unsigned replacing(const std::u32string& position, const std::u32string* slips, char32_t c) {
  if (admits(position, c)) return 0;
  return slips && std::binary_search(slips->begin(), slips->end(), c) ? 1 : kWhole;
}

// nearest() for a chain of `m` characters, `step(i, c)` giving what the character `c` of the
// text costs standing for the chain's i-th.
template <typename Step>
std::optional<Nearest> nearestBy(std::size_t m, std::u32string_view text, unsigned most,
                                 std::size_t startsBefore, Step step) {
  const unsigned over = most + 1;  // every cost beyond the bound is kept as this
  // For the text read so far and each row i: the least cost of the chain's first i characters
  // against a stretch that ends here, and the first start of such a stretch at that cost.
  std::vector<unsigned> cost(m + 1);
  std::vector<std::size_t> start(m + 1, 0);
  for (std::size_t i = 0; i <= m; ++i)
    cost[i] = static_cast<unsigned>(std::min<std::size_t>(i * kWhole, over));
  std::size_t last = std::min<std::size_t>(most / kWhole, m);  // the last row within the bound
  std::optional<Nearest> best;
  for (std::size_t j = 1; j <= text.size(); ++j) {
    const char32_t t = text[j - 1];
    unsigned diagonal = cost[0];
    std::size_t diagonalStart = start[0];
    // The start is free up to the limit; past it, no stretch starts, nor begins with characters
    // added (the stretch after them would be nearer).
    if (j < startsBefore) {
      cost[0] = 0;
      start[0] = j;
    } else {
      cost[0] = over;
    }
    const std::size_t top = std::min(last + 1, m);
    for (std::size_t i = 1; i <= top; ++i) {
      // Replaced (or the same), the text's character added, the chain's left out: the least
      // cost, and the first start among those that give it.
      unsigned c = diagonal + step(i - 1, t);
      std::size_t s = diagonalStart;
      const auto consider = [&](unsigned other, std::size_t otherStart) {
        if (other < c || (other == c && otherStart < s)) {
          c = other;
          s = otherStart;
        }
      };
      diagonal = cost[i];
      diagonalStart = start[i];
      consider(cost[i] + kWhole, start[i]);
      consider(cost[i - 1] + kWhole, start[i - 1]);
      cost[i] = std::min(c, over);
      start[i] = s;
    }
    last = top;
    while (last > 0 && cost[last] > most) --last;
    // Past the limit with every row beyond the bound, no stretch is left to end within it.
    if (last == 0 && cost[0] > most) break;
    if (last == m &&
        (!best || cost[m] < best->cost || (cost[m] == best->cost && start[m] <= best->start)))
      best = Nearest{cost[m], start[m], j};
  }
  return best;
}

// nearest() for a lattice that is not a chain: the same programme with a row for each node, in
// order, a cell taking the least of the cells of the nodes before it. The cut-off: the cells of
// the nodes from `hi` on are all beyond the bound, and a column is computed only up to the first
// node that no cell within the bound leads to.
std::optional<Nearest> nearestInLattice(const Lattice& form, std::u32string_view text,
                                        unsigned most, std::size_t startsBefore,
                                        std::span<const std::u32string> slips) {
  const unsigned over = most + 1;
  const std::uint32_t n = form.nodes();
  std::vector<unsigned> cost(n, over), before(n, over);
  std::vector<std::size_t> start(n, 0), beforeStart(n, 0);
  // The furthest node that an edge from `v` goes to (its edges are ordered by where they go).
  const auto furthest = [&](std::uint32_t v) {
    return form.out[v] < form.out[v + 1] ? form.edges[form.out[v + 1] - 1].to : v;
  };
  // Before any text: each node's way so far left out.
  cost[0] = 0;
  std::uint32_t hi = 1;
  for (std::uint32_t v = 1; v < n; ++v) {
    for (std::uint32_t k = form.inAt[v]; k < form.inAt[v + 1]; ++k)
      cost[v] = std::min(cost[v], cost[form.edges[form.in[k]].from] + kWhole);
    if (cost[v] <= most) hi = v + 1;
  }
  std::optional<Nearest> best;
  for (std::size_t j = 1; j <= text.size(); ++j) {
    const char32_t t = text[j - 1];
    cost.swap(before);
    start.swap(beforeStart);
    const std::uint32_t hiBefore = hi;
    const auto earlier = [&](std::uint32_t v) { return v < hiBefore ? before[v] : over; };
    if (j < startsBefore) {
      cost[0] = 0;
      start[0] = j;
    } else {
      cost[0] = over;  // as for a chain
    }
    hi = 1;
    std::uint32_t reach = furthest(0);  // the furthest node that a cell within the bound leads to
    for (std::uint32_t v = 1; v < n; ++v) {
      if (v >= hiBefore && v > reach) break;
      // The text's character added; then, for each edge into the node, replaced (or the same),
      // or the edge left out: the least cost, and the first start among those that give it.
      unsigned c = earlier(v) + kWhole;
      std::size_t s = beforeStart[v];
      const auto consider = [&](unsigned other, std::size_t otherStart) {
        if (other < c || (other == c && otherStart < s)) {
          c = other;
          s = otherStart;
        }
      };
      for (std::uint32_t k = form.inAt[v]; k < form.inAt[v + 1]; ++k) {
        const Lattice::Edge& edge = form.edges[form.in[k]];
        consider(earlier(edge.from) + replacing(form.positionOf(edge),
                                                slips.empty() ? nullptr : &slips[edge.position], t),
                 beforeStart[edge.from]);
        consider(cost[edge.from] + kWhole, start[edge.from]);
      }
      cost[v] = std::min(c, over);
      start[v] = s;
      if (cost[v] <= most) hi = v + 1;
      if (earlier(v) <= most || cost[v] + kWhole <= most) reach = std::max(reach, furthest(v));
    }
    if (j >= startsBefore && hi == 1 && cost[0] > most) break;
    const std::uint32_t last = n - 1;
    if (last < hi && cost[last] <= most &&
        (!best || cost[last] < best->cost ||
         (cost[last] == best->cost && start[last] <= best->start)))
      best = Nearest{cost[last], start[last], j};
  }
  return best;
}

}  // namespace

std::optional<Nearest> nearest(const Lattice& form, std::u32string_view text, unsigned most,
                               std::size_t startsBefore, std::span<const std::u32string> slips) {
  if (form.edges.empty() || startsBefore == 0) return std::nullopt;
  if (!form.chain()) return nearestInLattice(form, text, most, startsBefore, slips);
  return nearestBy(form.edges.size(), text, most, startsBefore, [&](std::size_t i, char32_t c) {
    const std::uint32_t p = form.edges[i].position;
    return replacing(form.positions[p], slips.empty() ? nullptr : &slips[p], c);
  });
}

}  // namespace tessivar
