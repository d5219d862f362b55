// A lattice: many sequences of positions held as one graph, each sequence a path through it and
// each edge of a path one position of the sequence. Sequences that share their parts share nodes
// and edges, so a lattice may grow with its length where its paths, listed one by one, grow
// exponentially.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// A lattice whose paths from node 0 to the last node are its sequences, each edge one position of
// a path: a sorted set of code points, any of which may stand there. Every edge goes from a node
// to a later one, and every node is on some path. A lattice with no nodes has no path.
struct Lattice {
  // An edge, from a node to a later one, and its position: an index, so that a large position is
  // held once however many edges stand for it.
  struct Edge {
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t position;
  };
  std::vector<std::u32string> positions;  // each sorted, each once; no two the same
  std::vector<Edge> edges;                // by from, then by to
  std::vector<std::uint32_t> out;         // the edges from node v: [out[v], out[v + 1])
  std::vector<std::uint32_t> in;          // the edges into each node, as indices, by to
  std::vector<std::uint32_t> inAt;        // those into node v: in[inAt[v]] to in[inAt[v + 1]]

  std::uint32_t nodes() const {
    return static_cast<std::uint32_t>(out.empty() ? 0 : out.size() - 1);
  }
  std::uint32_t last() const { return nodes() - 1; }
  bool empty() const { return nodes() == 0; }
  const std::u32string& positionOf(const Edge& edge) const { return positions[edge.position]; }
  // Whether the lattice is one path: node k to k + 1 only.
  bool chain() const { return edges.size() + 1 == nodes(); }
};

// Of `edges` over `nodes` nodes (each going forward to a node below `nodes`, and ordered by the
// node it leaves), those on some path from node 0 to node nodes - 1, in their order, with the
// nodes that are left numbered afresh, in order. Returns how many nodes are left: 0, and no edges,
// when no path is; 1 when `nodes` is 1 (the empty path).
std::uint32_t keepPaths(std::size_t nodes, std::vector<Lattice::Edge>& edges);

// The positions that `edges` take, of `positions`, numbered in the order the edges first take
// them, those that are the same (by <) taken once; each edge's position is numbered so.
template <typename Position>
std::vector<Position> keepPositions(const std::vector<Position>& positions,
                                    std::vector<Lattice::Edge>& edges) {
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<Position> out;
  std::vector<std::uint32_t> numbered(positions.size(), kNone);  // by index given
  // By value, from the index given of the first of those that are the same.
  const auto less = [&](std::uint32_t a, std::uint32_t b) { return positions[a] < positions[b]; };
  std::map<std::uint32_t, std::uint32_t, decltype(less)> first(less);
  for (Lattice::Edge& edge : edges) {
    std::uint32_t& number = numbered[edge.position];
    if (number == kNone) {
      const auto [at, added] = first.emplace(edge.position, static_cast<std::uint32_t>(out.size()));
      if (added) out.push_back(positions[edge.position]);
      number = at->second;
    }
    edge.position = number;
  }
  return out;
}

// The lattice of `edges` over `nodes` nodes, with `positions` (each sorted, each once), by from and
// then by to, those between the same nodes in the order given: an edge with no characters, or on
// no path from node 0 to node nodes - 1, is left out (as is one that does not go forward to a node
// below `nodes`), and the nodes that are left are numbered afresh, in order, as are the positions
// (keepPositions()). empty() when no path is left; one node and no edge when `nodes` is 1 (the
// empty path, as of chainOf("")).
Lattice latticeOf(std::size_t nodes, const std::vector<std::u32string>& positions,
                  std::vector<Lattice::Edge> edges);

// `text`, a character at each position: a chain of text.size() edges.
Lattice chainOf(std::u32string_view text);

// `lattice` with only the edges whose positions `keep` holds (indexed by position), pruned and
// numbered afresh as latticeOf() does: its positions are not those of `lattice`.
Lattice keeping(const Lattice& lattice, const std::vector<bool>& keep);

// Whether `c` may stand at `position`.
inline bool admits(const std::u32string& position, char32_t c) {
  return position.size() == 1 ? position[0] == c
                              : std::binary_search(position.begin(), position.end(), c);
}

// The fewest edges on a path from node 0 to the last: the shortest path. 0 for an empty() lattice.
std::size_t shortest(const Lattice& lattice);

// The nodes that every path passes, in order, node 0 and the last among them.
std::vector<std::uint32_t> narrows(const Lattice& lattice);

// The edges that every path takes, by index: each the only edge between two nodes in a row of
// narrows().
std::vector<std::uint32_t> needed(const Lattice& lattice);

// Of the cuts at each node w in (a, b] (the edges from a node before w to one from w to b, which
// every path from node `a` to node `b` crosses exactly once; a < b, both narrows()), the one whose
// distinct positions cost least together by `cost` (indexed by position): its positions, each
// once. Not in general the cheapest set of positions that every path meets.
std::vector<std::uint32_t> cheapestCut(const Lattice& lattice, std::uint32_t a, std::uint32_t b,
                                       const std::vector<std::uint64_t>& cost);

// The first offset at or after `from` in `text` where a path of one of `lattices` matches, each
// of its edges admitting the character there, and the length of the longest that matches there;
// {npos, 0} when none does. A lattice with no edges matches nowhere. Only matches that start
// before `startsBefore` are looked for: the text after it is read only by those.
struct Match {
  std::size_t at;
  std::size_t length;
};
Match firstMatch(const std::vector<Lattice>& lattices, std::u32string_view text, std::size_t from,
                 std::size_t startsBefore = std::u32string_view::npos);

// Whether some path from node `a` to node `b` (a <= b) takes only edges that `usable(edge index)`
// admits.
template <typename Usable>
bool reaches(const Lattice& lattice, std::uint32_t a, std::uint32_t b, Usable usable) {
  if (b - a < 64) {
    // The nodes reached, as bits from node a: a lattice of a few dozen nodes, the common case.
    std::uint64_t reached = 1;
    for (std::uint32_t e = lattice.out[a]; e < lattice.out[b]; ++e) {
      const Lattice::Edge& edge = lattice.edges[e];
      if ((reached >> (edge.from - a)) == 0) return false;  // no node from here on is reached
      if ((reached >> (edge.from - a) & 1) && edge.to <= b && usable(e))
        reached |= std::uint64_t{1} << (edge.to - a);
    }
    return (reached >> (b - a) & 1) != 0;
  }
  thread_local std::vector<std::uint8_t> reached;  // by node, from node a
  reached.assign(b - a + 1, 0);
  reached[0] = 1;
  std::uint32_t furthest = a;  // the furthest node reached
  for (std::uint32_t e = lattice.out[a]; e < lattice.out[b]; ++e) {
    const Lattice::Edge& edge = lattice.edges[e];
    if (edge.from > furthest) return false;  // no node from here on is reached
    if (reached[edge.from - a] && edge.to <= b && usable(e)) {
      reached[edge.to - a] = 1;
      furthest = std::max(furthest, edge.to);
    }
  }
  return reached[b - a] != 0;
}

// The least, over the paths from node 0 to the last, of the number of their edges that
// `usable(edge index)` refuses; 0 for an empty() lattice.
template <typename Usable>
std::size_t fewestRefused(const Lattice& lattice, Usable usable) {
  if (lattice.empty()) return 0;
  thread_local std::vector<std::uint32_t> fewest;
  fewest.assign(lattice.nodes(), std::numeric_limits<std::uint32_t>::max());
  fewest[0] = 0;
  for (std::uint32_t e = 0; e < lattice.edges.size(); ++e) {
    const Lattice::Edge& edge = lattice.edges[e];
    const std::uint32_t through = fewest[edge.from] + (usable(e) ? 0 : 1);
    fewest[edge.to] = std::min(fewest[edge.to], through);
  }
  return fewest[lattice.last()];
}

}  // namespace tessivar
