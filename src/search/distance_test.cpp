#include "search/distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace tessivar {
namespace {

// A pattern as the characters that each of its positions admits.
using Positions = std::vector<std::u32string>;

Positions positionsOf(std::u32string_view text) {
  Positions out;
  for (const char32_t c : text) out.emplace_back(1, c);
  return out;
}

// The edit distance between a pattern and a whole text, by the plain dynamic programme.
unsigned distance(const Positions& a, std::u32string_view b) {
  std::vector<std::vector<unsigned>> d(a.size() + 1, std::vector<unsigned>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<unsigned>(i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<unsigned>(j);
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1].find(b[j - 1]) == a[i - 1].npos ? 1 : 0)});
  return d[a.size()][b.size()];
}

constexpr std::size_t kAnywhere = std::u32string_view::npos;

// The edit distance between a pattern and a stretch of text whose first character is not an
// added one (the same as distance() for the nearest stretches, as one that began with an added
// character would be farther than the rest of it).
unsigned distanceFromFirst(const Positions& a, std::u32string_view b) {
  unsigned least = static_cast<unsigned>(a.size() + b.size());
  for (std::size_t i = 1; i <= a.size(); ++i)
    least = std::min(least, static_cast<unsigned>(i - 1) +
                                (a[i - 1].find(b[0]) == a[i - 1].npos ? 1 : 0) +
                                distance(Positions(a.begin() + i, a.end()), b.substr(1)));
  return least;
}

// nearest() by trying every stretch of the text that starts before `startsBefore` and not by an
// added character, in the order of preference it promises.
std::optional<Nearest> byEveryStretch(const Positions& pattern, std::u32string_view text,
                                      unsigned most, std::size_t startsBefore = kAnywhere) {
  std::optional<Nearest> best;
  for (std::size_t start = 0; start < std::min(text.size(), startsBefore); ++start)
    for (std::size_t end = start + 1; end <= text.size(); ++end) {
      const unsigned cost = distanceFromFirst(pattern, text.substr(start, end - start));
      if (cost > most) continue;
      if (!best || cost < best->cost || (cost == best->cost && start == best->start))
        best = Nearest{cost, start, end};
    }
  return best;
}

std::optional<Nearest> byEveryStretch(std::u32string_view pattern, std::u32string_view text,
                                      unsigned most, std::size_t startsBefore = kAnywhere) {
  return byEveryStretch(positionsOf(pattern), text, most, startsBefore);
}

// A limit on where a stretch may start, as for a line's window that runs on into the lines after
// it: none in a third of the rounds, else anywhere from the text's start to its end.
std::size_t someLimit(std::mt19937& random, std::size_t size) {
  return random() % 3 == 0 ? kAnywhere : random() % (size + 1);
}

TEST(DistanceTest, Cases) {
  const struct {
    const char* name;
    std::u32string pattern;
    std::u32string text;
    unsigned most;
    std::optional<Nearest> nearest;
    std::size_t startsBefore = kAnywhere;
  } cases[] = {
      {"the same", U"明月", U"床前明月光", 0, Nearest{0, 2, 4}},
      {"one replaced", U"床前明月光", U"床前看月光疑是", 1, Nearest{1, 0, 5}},
      {"one left out", U"床前明月光", U"床前月光", 1, Nearest{1, 0, 4}},
      {"one added", U"床前明月光", U"床前明明月光", 1, Nearest{1, 0, 6}},
      {"two differences, one allowed", U"床前明月光", U"床看看月光", 1, std::nullopt},
      {"two differences, two allowed", U"床前明月光", U"床看看月光", 2, Nearest{2, 0, 5}},
      {"the first of equals", U"abc", U"xabcyabc", 0, Nearest{0, 1, 4}},
      {"nearer later", U"abcd", U"abxdabcd", 1, Nearest{0, 4, 8}},
      {"the last character replaced, not left out", U"abcde", U"abcdx", 1, Nearest{1, 0, 5}},
      {"the first character replaced, not left out", U"xbcde", U"ybcde", 1, Nearest{1, 0, 5}},
      {"a character added inside", U"abd", U"abxd", 1, Nearest{1, 0, 4}},
      {"an empty text", U"ab", U"", 1, std::nullopt},
      {"a text shorter than the pattern", U"abcd", U"bc", 2, Nearest{2, 0, 2}},
      // A line's window: 黄河入海流 ends its line (five characters), 欲穷千里目 begins the next.
      {"starting in the line, running on", U"入海流欲穷", U"黄河入海流欲穷千里目", 0,
       Nearest{0, 2, 7}, 5},
      {"starting only after the limit", U"欲穷千里", U"黄河入海流欲穷千里目", 0, std::nullopt, 5},
      {"the nearest that starts in time, not the nearest", U"abcd", U"xbcdabcd", 1,
       Nearest{1, 0, 4}, 2},
      {"not by a character added before the limit", U"bcd", U"xaybcd", 1, std::nullopt, 3},
      {"a character added after the first", U"bcd", U"xabycd", 1, Nearest{1, 2, 6}, 3},
      {"no start allowed", U"ab", U"ab", 1, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nearest(chainOf(c.pattern), c.text, c.most, c.startsBefore), c.nearest) << c.name;
    EXPECT_EQ(byEveryStretch(c.pattern, c.text, c.most, c.startsBefore), c.nearest) << c.name;
  }
}

// Random patterns and texts over small alphabets, so that near matches abound, against every
// stretch tried in turn; long patterns with small bounds exercise the cut-off.
TEST(DistanceTest, AgreesWithEveryStretch) {
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    const char32_t letters = U'a' + 2 + random() % 3;
    const auto make = [&](std::size_t n) {
      std::u32string s;
      while (s.size() < n) s += static_cast<char32_t>(U'a' + random() % (letters - U'a'));
      return s;
    };
    const std::u32string pattern = make(1 + random() % 9);
    const std::u32string text = make(random() % 16);
    const unsigned most = static_cast<unsigned>(random() % pattern.size());
    const std::size_t limit = someLimit(random, text.size());
    ASSERT_EQ(nearest(chainOf(pattern), text, most, limit),
              byEveryStretch(pattern, text, most, limit))
        << std::string(pattern.begin(), pattern.end()) << " in "
        << std::string(text.begin(), text.end()) << " within " << most << " before " << limit;
  }
}

// Random lattices of up to 16 nodes (an edge from each node to the next, and now and then one that
// jumps up to three ahead; a position of one letter or two) against every stretch measured
// against every way in turn: the nearest of the ways, by the same order of preference. The
// bounds are often well below the ways' lengths, where the cut-off leaves rows out.
TEST(DistanceTest, LatticesAgreeWithEveryWay) {
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    const auto letter = [&] { return static_cast<char32_t>(U'a' + random() % 3); };
    const auto position = [&] {
      std::u32string p(1, letter());
      if (random() % 4 == 0) p += letter();
      std::sort(p.begin(), p.end());
      p.erase(std::unique(p.begin(), p.end()), p.end());
      return p;
    };
    const std::uint32_t nodes = 2 + random() % 15;
    std::vector<testing::WrittenEdge> edges;
    for (std::uint32_t v = 0; v + 1 < nodes; ++v) {
      edges.push_back({v, v + 1, position()});
      if (random() % 3 == 0 && v + 2 < nodes)
        edges.push_back({v,
                         v + 2 + static_cast<std::uint32_t>(random() % std::min(3u, nodes - v - 2)),
                         position()});
    }
    // Every way, position by position.
    const Lattice form = testing::writtenLattice(nodes, edges);
    std::vector<Positions> ways;
    for (const std::vector<std::uint32_t>& path : testing::pathsOf(form)) {
      ways.emplace_back();
      for (const std::uint32_t e : path) ways.back().push_back(form.positionOf(form.edges[e]));
    }
    std::u32string text;
    for (std::size_t n = random() % 14; text.size() < n;) text += letter();
    const std::size_t fewest = shortest(form);
    const unsigned most = static_cast<unsigned>(random() % std::min<std::size_t>(fewest, 4));
    const std::size_t limit = someLimit(random, text.size());
    std::optional<Nearest> best;
    for (const Positions& way : ways) {
      const std::optional<Nearest> near = byEveryStretch(way, text, most, limit);
      if (near &&
          (!best || near->cost < best->cost ||
           (near->cost == best->cost &&
            (near->start < best->start || (near->start == best->start && near->end > best->end)))))
        best = near;
    }
    ASSERT_EQ(nearest(form, text, most, limit), best) << "round " << round << " before " << limit;
  }
}

}  // namespace
}  // namespace tessivar
