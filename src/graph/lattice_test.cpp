#include "graph/lattice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace tessivar {
namespace {

// Small graphs: what is pruned, and the nodes and edges that every way takes.
TEST(LatticeTest, PrunesAndFindsWhatEveryWayTakes) {
  const struct {
    const char* name;
    std::size_t nodes;
    std::vector<testing::WrittenEdge> edges;
    std::size_t left;  // nodes left
    std::vector<std::uint32_t> narrows;
    std::vector<std::uint32_t> needed;
    std::size_t shortest;
  } cases[] = {
      {"a chain", 3, {{0, 1, U"a"}, {1, 2, U"b"}}, 3, {0, 1, 2}, {0, 1}, 2},
      // xian: xian, or xi then an.
      {"two ways", 3, {{0, 2, U"x"}, {0, 1, U"y"}, {1, 2, U"z"}}, 3, {0, 2}, {}, 1},
      {"a dead end and an edge with no characters are left out",
       4,
       {{0, 1, U"a"}, {1, 3, U"b"}, {1, 2, U"c"}, {0, 3, U""}},
       3,
       {0, 1, 2},
       {0, 1},
       2},
      {"a node that nothing reaches is left out",
       3,
       {{1, 2, U"a"}, {0, 2, U"b"}},
       2,
       {0, 1},
       {0},
       1},
      {"no way", 3, {{0, 1, U"a"}}, 0, {}, {}, 0},
      {"the empty way", 1, {}, 1, {0}, {}, 0},
      {"two ways, then one edge",
       4,
       {{0, 2, U"x"}, {0, 1, U"y"}, {1, 2, U"z"}, {2, 3, U"w"}},
       4,
       {0, 2, 3},
       {3},
       2},
  };
  for (const auto& c : cases) {
    const Lattice lattice = testing::writtenLattice(c.nodes, c.edges);
    EXPECT_EQ(lattice.nodes(), c.left) << c.name;
    EXPECT_EQ(narrows(lattice), c.narrows) << c.name;
    EXPECT_EQ(needed(lattice), c.needed) << c.name;
    EXPECT_EQ(shortest(lattice), c.shortest) << c.name;
    for (const Lattice::Edge& edge : lattice.edges) EXPECT_LT(edge.from, edge.to) << c.name;
  }
}

// Pruning keeps the order it is given (pinyin's: the furthest first), and positions that are the
// same are held once, numbered as the edges first take them.
TEST(LatticeTest, KeepsOrderAndEachPositionOnce) {
  // Node 2 leads nowhere and node 4 is reached from nothing; the others are numbered afresh.
  std::vector<Lattice::Edge> edges = {{0, 3, 0}, {0, 2, 1}, {0, 1, 2},
                                      {1, 3, 3}, {4, 5, 4}, {3, 5, 5}};
  ASSERT_EQ(keepPaths(6, edges), 4u);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> kept = {
      {0, 2}, {0, 1}, {1, 2}, {2, 3}};
  ASSERT_EQ(edges.size(), kept.size());
  for (std::size_t e = 0; e < edges.size(); ++e)
    EXPECT_EQ(std::pair(edges[e].from, edges[e].to), kept[e]) << e;
  const std::vector<std::string> positions = {"xian", "xi", "xi", "an", "x", "an"};
  EXPECT_EQ(keepPositions(positions, edges), (std::vector<std::string>{"xian", "xi", "an"}));
  EXPECT_EQ(edges[0].position, 0u);
  EXPECT_EQ(edges[1].position, 1u);
  EXPECT_EQ(edges[2].position, 2u);
  EXPECT_EQ(edges[3].position, 2u);  // an, given twice, held once
  std::vector<Lattice::Edge> none = {{0, 1, 0}};
  EXPECT_EQ(keepPaths(3, none), 0u);
  EXPECT_TRUE(none.empty());
}

// Random graphs of forward edges, some long enough (up to 150 nodes) for reaches() to take its
// path for graphs of 64 nodes and more, against their paths listed one by one: whether some path
// takes only usable edges, the fewest refused, and that a cheapest cut meets every path and costs
// no more than any other cut at a node.
TEST(LatticeTest, AgreesWithEveryPath) {
  std::mt19937 random(5);
  for (int round = 0; round < 600; ++round) {
    // A chain of nodes with a few edges jumping ahead, so that paths stay few enough to list.
    const bool longer = round % 3 == 0;
    const std::uint32_t nodes = 2 + random() % (longer ? 150 : 12);
    std::vector<testing::WrittenEdge> edges;
    for (std::uint32_t v = 0; v + 1 < nodes; ++v) {
      edges.push_back({v, v + 1, std::u32string(1, static_cast<char32_t>(U'a' + random() % 3))});
      if (random() % (longer ? 25 : 4) == 0 && v + 2 < nodes)
        edges.push_back(
            {v,
             v + 2 +
                 static_cast<std::uint32_t>(random() % std::min<std::uint32_t>(3, nodes - v - 2)),
             std::u32string(1, U'a' + random() % 3)});
    }
    const Lattice lattice = testing::writtenLattice(nodes, edges);
    ASSERT_FALSE(lattice.empty());
    std::vector<bool> usable(lattice.edges.size());
    for (std::size_t e = 0; e < usable.size(); ++e) usable[e] = random() % 5 != 0;
    const auto use = [&](std::uint32_t e) { return usable[e]; };
    const auto paths = testing::pathsOf(lattice);
    bool any = false;
    std::size_t fewest = SIZE_MAX;
    for (const auto& path : paths) {
      std::size_t refused = 0;
      for (const std::uint32_t e : path) refused += usable[e] ? 0 : 1;
      any = any || refused == 0;
      fewest = std::min(fewest, refused);
    }
    EXPECT_EQ(reaches(lattice, 0, lattice.last(), use), any) << "round " << round;
    EXPECT_EQ(fewestRefused(lattice, use), fewest) << "round " << round;
    std::vector<std::uint64_t> cost(lattice.positions.size());
    for (auto& each : cost) each = random() % 100;
    const std::vector<std::uint32_t> cut = cheapestCut(lattice, 0, lattice.last(), cost);
    // It costs no more than the cut at any node, made here edge by edge.
    std::uint64_t paid = 0, least = UINT64_MAX;
    for (const std::uint32_t p : cut) paid += cost[p];
    for (std::uint32_t w = 1; w <= lattice.last(); ++w) {
      std::vector<bool> in(lattice.positions.size(), false);
      std::uint64_t sum = 0;
      for (const Lattice::Edge& edge : lattice.edges)
        if (edge.from < w && w <= edge.to && !in[edge.position]) {
          in[edge.position] = true;
          sum += cost[edge.position];
        }
      least = std::min(least, sum);
    }
    EXPECT_EQ(paid, least) << "round " << round;
    for (const auto& path : paths)
      EXPECT_TRUE(std::any_of(path.begin(), path.end(),
                              [&](std::uint32_t e) {
                                return std::find(cut.begin(), cut.end(),
                                                 lattice.edges[e].position) != cut.end();
                              }))
          << "round " << round;
  }
}

TEST(LatticeTest, FirstMatch) {
  // x then y, or z: the longest at the first place where one matches.
  const Lattice xy = testing::writtenLattice(3, {{0, 1, U"x"}, {1, 2, U"y"}, {0, 2, U"xz"}});
  const struct {
    std::u32string text;
    std::size_t from;
    std::size_t at, length;
    std::size_t startsBefore = std::u32string::npos;
  } cases[] = {
      {U"axyb", 0, 1, 2},
      {U"axb", 0, 1, 1},  // x as the one edge that may be x or z
      {U"azxy", 0, 1, 1},
      {U"azxy", 2, 2, 2},
      {U"ab", 0, std::u32string::npos, 0},
      {U"", 0, std::u32string::npos, 0},
      // A limit on the start: a match that starts before it may end after it.
      {U"abxy", 0, 2, 2, 3},
      {U"abxy", 0, std::u32string::npos, 0, 2},
      {U"azxy", 2, std::u32string::npos, 0, 2},
  };
  for (const auto& c : cases) {
    const Match m = firstMatch({xy}, c.text, c.from, c.startsBefore);
    EXPECT_EQ(m.at, c.at) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(m.length, c.length) << std::string(c.text.begin(), c.text.end());
  }
  // A graph with no edges matches nowhere; the longest of several graphs is taken.
  EXPECT_EQ(firstMatch({chainOf(U"")}, U"abc", 0).length, 0u);
  EXPECT_EQ(firstMatch({chainOf(U"b"), chainOf(U"bc")}, U"abc", 0).length, 2u);
}

}  // namespace
}  // namespace tessivar
