#include "graph/lattice.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tessivar {

std::uint32_t keepPaths(std::size_t nodes, std::vector<Lattice::Edge>& edges) {
  if (nodes == 0) {
    edges.clear();
    return 0;
  }
  // The nodes that can be reached from node 0, and those from which the last can be: the edges
  // between two such nodes are on some path. Taken in the order of the nodes they leave, each
  // edge is reached after every edge into its node.
  std::vector<bool> ahead(nodes, false), behind(nodes, false);
  ahead[0] = true;
  for (const Lattice::Edge& edge : edges)
    if (ahead[edge.from]) ahead[edge.to] = true;
  behind[nodes - 1] = true;
  for (auto it = edges.rbegin(); it != edges.rend(); ++it)
    if (behind[it->to]) behind[it->from] = true;
  if (!ahead[nodes - 1]) {
    edges.clear();
    return 0;
  }
  std::vector<std::uint32_t> number(nodes, 0);
  std::uint32_t count = 0;
  for (std::size_t v = 0; v < nodes; ++v)
    if (ahead[v] && behind[v]) number[v] = count++;
  std::erase_if(edges,
                [&](const Lattice::Edge& edge) { return !ahead[edge.from] || !behind[edge.to]; });
  for (Lattice::Edge& edge : edges) {
    edge.from = number[edge.from];
    edge.to = number[edge.to];
  }
  return count;
}

Lattice latticeOf(std::size_t nodes, const std::vector<std::u32string>& positions,
                  std::vector<Lattice::Edge> edges) {
  Lattice out;
  std::erase_if(edges, [&](const Lattice::Edge& edge) {
    return positions[edge.position].empty() || edge.from >= edge.to || edge.to >= nodes;
  });
  std::stable_sort(edges.begin(), edges.end(), [](const Lattice::Edge& a, const Lattice::Edge& b) {
    return std::pair(a.from, a.to) < std::pair(b.from, b.to);
  });
  const std::uint32_t count = keepPaths(nodes, edges);
  if (count == 0) return out;
  out.positions = keepPositions(positions, edges);
  out.edges = std::move(edges);
  out.out.assign(count + 1, 0);
  out.inAt.assign(count + 1, 0);
  for (const Lattice::Edge& edge : out.edges) {
    ++out.out[edge.from + 1];
    ++out.inAt[edge.to + 1];
  }
  std::partial_sum(out.out.begin(), out.out.end(), out.out.begin());
  std::partial_sum(out.inAt.begin(), out.inAt.end(), out.inAt.begin());
  out.in.resize(out.edges.size());
  std::vector<std::uint32_t> filled(out.inAt.begin(), out.inAt.end() - 1);
  for (std::uint32_t e = 0; e < out.edges.size(); ++e) out.in[filled[out.edges[e].to]++] = e;
  return out;
}

Lattice chainOf(std::u32string_view text) {
  std::vector<std::u32string> positions;
  std::vector<Lattice::Edge> edges;
  for (std::uint32_t k = 0; k < text.size(); ++k) {
    positions.emplace_back(1, text[k]);
    edges.push_back({k, k + 1, k});
  }
  return latticeOf(text.size() + 1, positions, std::move(edges));
}

Lattice keeping(const Lattice& lattice, const std::vector<bool>& keep) {
  std::vector<Lattice::Edge> edges;
  for (const Lattice::Edge& edge : lattice.edges)
    if (keep[edge.position]) edges.push_back(edge);
  return latticeOf(lattice.nodes(), lattice.positions, std::move(edges));
}

std::size_t shortest(const Lattice& lattice) {
  return fewestRefused(lattice, [](std::uint32_t) { return false; });
}

std::vector<std::uint32_t> narrows(const Lattice& lattice) {
  std::vector<std::uint32_t> out;
  if (lattice.empty()) return out;
  // A node that no edge jumps over: every path, which goes from node to later node, passes it.
  std::uint32_t reach = 0;  // the furthest node that an edge from an earlier node goes to
  std::size_t e = 0;
  for (std::uint32_t v = 0; v < lattice.nodes(); ++v) {
    for (; e < lattice.edges.size() && lattice.edges[e].from < v; ++e)
      reach = std::max(reach, lattice.edges[e].to);
    if (reach <= v) out.push_back(v);
  }
  return out;
}

std::vector<std::uint32_t> needed(const Lattice& lattice) {
  std::vector<std::uint32_t> out;
  const std::vector<std::uint32_t> narrow = narrows(lattice);
  // An edge on every path goes between two nodes on every path, with no other beside it.
  for (std::size_t k = 0; k + 1 < narrow.size(); ++k)
    if (lattice.out[narrow[k] + 1] - lattice.out[narrow[k]] == 1 &&
        lattice.edges[lattice.out[narrow[k]]].to == narrow[k + 1])
      out.push_back(lattice.out[narrow[k]]);
  return out;
}

std::vector<std::uint32_t> cheapestCut(const Lattice& lattice, std::uint32_t a, std::uint32_t b,
                                       const std::vector<std::uint64_t>& cost) {
  // One sweep over w, keeping the edges that cross it (from < w <= to), how many of them take each
  // position, and what their distinct positions cost together.
  std::vector<std::uint32_t> taking(lattice.positions.size(), 0);
  std::vector<std::vector<std::uint32_t>> ending(b - a + 1);  // the edges, by where they end
  std::uint64_t sum = 0, least = 0;
  std::uint32_t best = 0;
  for (std::uint32_t w = a + 1; w <= b; ++w) {
    for (std::uint32_t e = lattice.out[w - 1]; e < lattice.out[w]; ++e) {
      const Lattice::Edge& edge = lattice.edges[e];
      if (edge.to > b) continue;
      if (taking[edge.position]++ == 0) sum += cost[edge.position];
      ending[edge.to - a].push_back(e);
    }
    for (const std::uint32_t e : ending[w - 1 - a]) {
      const std::uint32_t p = lattice.edges[e].position;
      if (--taking[p] == 0) sum -= cost[p];
    }
    if (best == 0 || sum < least) {
      least = sum;
      best = w;
    }
  }
  std::vector<std::uint32_t> out;
  if (best == 0) return out;
  std::vector<bool> seen(lattice.positions.size(), false);
  for (std::uint32_t e = lattice.out[a]; e < lattice.out[best]; ++e) {
    const Lattice::Edge& edge = lattice.edges[e];
    if (edge.to >= best && edge.to <= b && !seen[edge.position]) {
      seen[edge.position] = true;
      out.push_back(edge.position);
    }
  }
  return out;
}

namespace {

// The length of the longest path of `lattice` that matches `text` from its start; 0 when none.
std::size_t longestAt(const Lattice& lattice, std::u32string_view text) {
  if (lattice.chain()) {
    // One path: compared position by position.
    const std::size_t n = lattice.edges.size();
    if (n > text.size()) return 0;
    for (std::size_t k = 0; k < n; ++k)
      if (!admits(lattice.positionOf(lattice.edges[k]), text[k])) return 0;
    return n;
  }
  // Most places start no path: told before any set is made.
  if (text.empty() ||
      std::none_of(lattice.edges.begin() + lattice.out[0], lattice.edges.begin() + lattice.out[1],
                   [&](const auto& edge) { return admits(lattice.positionOf(edge), text[0]); }))
    return 0;
  // The nodes that the text so far leads to, each once: a set of states, moved on by each
  // character.
  thread_local std::vector<std::uint32_t> states, next;
  thread_local std::vector<std::uint8_t> seen;
  seen.assign(lattice.nodes(), 0);
  states.assign(1, 0);
  std::size_t longest = 0;
  for (std::size_t k = 0; k < text.size() && !states.empty(); ++k) {
    next.clear();
    for (const std::uint32_t v : states)
      for (std::uint32_t e = lattice.out[v]; e < lattice.out[v + 1]; ++e) {
        const Lattice::Edge& edge = lattice.edges[e];
        if (!seen[edge.to] && admits(lattice.positionOf(edge), text[k])) {
          seen[edge.to] = 1;
          next.push_back(edge.to);
        }
      }
    if (seen[lattice.last()]) longest = k + 1;
    for (const std::uint32_t v : next) seen[v] = 0;
    states.swap(next);
  }
  return longest;
}

}  // namespace

Match firstMatch(const std::vector<Lattice>& lattices, std::u32string_view text, std::size_t from,
                 std::size_t startsBefore) {
  for (std::size_t at = from; at < std::min(text.size(), startsBefore); ++at) {
    std::size_t longest = 0;
    for (const Lattice& lattice : lattices)
      if (!lattice.empty() && !lattice.edges.empty())
        longest = std::max(longest, longestAt(lattice, text.substr(at)));
    if (longest != 0) return {at, longest};
  }
  return {std::u32string_view::npos, 0};
}

}  // namespace tessivar
