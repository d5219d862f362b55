#include "search/distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace tessivar {
namespace {

// A pattern as the characters that each of its positions admits, and those that are a slip there
// (none when `slips` is empty).
struct Positions {
  std::vector<std::u32string> admitted;
  std::vector<std::u32string> slips;

  std::size_t size() const { return admitted.size(); }
  Positions from(std::size_t i) const {
    return {{admitted.begin() + i, admitted.end()},
            slips.empty() ? slips : std::vector<std::u32string>(slips.begin() + i, slips.end())};
  }
  // What `c` costs at position i, in halves.
  unsigned replacing(std::size_t i, char32_t c) const {
    if (admitted[i].find(c) != std::u32string::npos) return 0;
    return !slips.empty() && slips[i].find(c) != std::u32string::npos ? 1 : 2;
  }
};

// `text` as a pattern, each character's slips those that `slips` gives it (none when empty).
Positions positionsOf(std::u32string_view text, const std::map<char32_t, std::u32string>& slips) {
  Positions out;
  for (const char32_t c : text) {
    out.admitted.emplace_back(1, c);
    if (!slips.empty()) out.slips.push_back(slips.count(c) ? slips.at(c) : U"");
  }
  return out;
}

// The slips of each position of `form`, as `slips` gives them to each character.
std::vector<std::u32string> slipsOf(const Lattice& form,
                                    const std::map<char32_t, std::u32string>& slips) {
  std::vector<std::u32string> out;
  if (slips.empty()) return out;
  for (const std::u32string& position : form.positions)
    out.push_back(slips.count(position[0]) ? slips.at(position[0]) : U"");
  return out;
}

// The edit distance in halves between a pattern and a whole text, by the plain dynamic programme.
unsigned distance(const Positions& a, std::u32string_view b) {
  std::vector<std::vector<unsigned>> d(a.size() + 1, std::vector<unsigned>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<unsigned>(2 * i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<unsigned>(2 * j);
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      d[i][j] = std::min(
          {d[i - 1][j] + 2, d[i][j - 1] + 2, d[i - 1][j - 1] + a.replacing(i - 1, b[j - 1])});
  return d[a.size()][b.size()];
}

constexpr std::size_t kAnywhere = std::u32string_view::npos;

// The edit distance between a pattern and a stretch of text whose first character is not an
// added one (the same as distance() for the nearest stretches, as one that began with an added
// character would be farther than the rest of it).
unsigned distanceFromFirst(const Positions& a, std::u32string_view b) {
  unsigned least = static_cast<unsigned>(2 * (a.size() + b.size()));
  for (std::size_t i = 1; i <= a.size(); ++i)
    least = std::min(least, static_cast<unsigned>(2 * (i - 1)) + a.replacing(i - 1, b[0]) +
                                distance(a.from(i), b.substr(1)));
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
                                      unsigned most, std::size_t startsBefore = kAnywhere,
                                      const std::map<char32_t, std::u32string>& slips = {}) {
  return byEveryStretch(positionsOf(pattern, slips), text, most, startsBefore);
}

// Slips among the letters a to c: now and then one or two for a letter, and none in a third of
// the rounds.
std::map<char32_t, std::u32string> someSlips(std::mt19937& random) {
  std::map<char32_t, std::u32string> out;
  if (random() % 3 == 0) return out;
  for (char32_t c = U'a'; c <= U'c'; ++c) {
    std::u32string slips;
    for (char32_t d = U'a'; d <= U'd'; ++d)
      if (d != c && random() % 3 == 0) slips += d;
    out[c] = slips;
  }
  return out;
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
    std::map<char32_t, std::u32string> slips = {};
  } cases[] = {
      {"the same", U"明月", U"床前明月光", 0, Nearest{0, 2, 4}},
      {"one replaced", U"床前明月光", U"床前看月光疑是", 2, Nearest{2, 0, 5}},
      {"one left out", U"床前明月光", U"床前月光", 2, Nearest{2, 0, 4}},
      {"one added", U"床前明月光", U"床前明明月光", 2, Nearest{2, 0, 6}},
      {"two differences, one allowed", U"床前明月光", U"床看看月光", 2, std::nullopt},
      {"two differences, two allowed", U"床前明月光", U"床看看月光", 4, Nearest{4, 0, 5}},
      {"the first of equals", U"abc", U"xabcyabc", 0, Nearest{0, 1, 4}},
      {"nearer later", U"abcd", U"abxdabcd", 2, Nearest{0, 4, 8}},
      {"the last character replaced, not left out", U"abcde", U"abcdx", 2, Nearest{2, 0, 5}},
      {"the first character replaced, not left out", U"xbcde", U"ybcde", 2, Nearest{2, 0, 5}},
      {"a character added inside", U"abd", U"abxd", 2, Nearest{2, 0, 4}},
      {"an empty text", U"ab", U"", 2, std::nullopt},
      {"a text shorter than the pattern", U"abcd", U"bc", 4, Nearest{4, 0, 2}},
      // A line's window: 黄河入海流 ends its line (five characters), 欲穷千里目 begins the next.
      {"starting in the line, running on", U"入海流欲穷", U"黄河入海流欲穷千里目", 0,
       Nearest{0, 2, 7}, 5},
      {"starting only after the limit", U"欲穷千里", U"黄河入海流欲穷千里目", 0, std::nullopt, 5},
      {"the nearest that starts in time, not the nearest", U"abcd", U"xbcdabcd", 2,
       Nearest{2, 0, 4}, 2},
      {"not by a character added before the limit", U"bcd", U"xaybcd", 2, std::nullopt, 3},
      {"a character added after the first", U"bcd", U"xabycd", 2, Nearest{2, 2, 6}, 3},
      {"no start allowed", U"ab", U"ab", 2, std::nullopt, 0},
      // Slips: 诗 for 思, 净 for 静, y for d cost half a difference; other characters a whole.
      {"a slip within one half",
       U"静夜思",
       U"床前静夜诗",
       1,
       Nearest{1, 2, 5},
       kAnywhere,
       {{U'思', U"诗"}}},
      {"a character replaced, not a slip, within one half",
       U"静夜思",
       U"静夜时",
       1,
       std::nullopt,
       kAnywhere,
       {{U'思', U"诗"}}},
      {"a slip only where its character stands",
       U"静夜思",
       U"诗夜思",
       1,
       std::nullopt,
       kAnywhere,
       {{U'思', U"诗"}}},
      {"two slips within two halves",
       U"静夜思",
       U"净夜诗",
       2,
       Nearest{2, 0, 3},
       kAnywhere,
       {{U'思', U"诗"}, {U'静', U"净"}}},
      {"two slips, one half allowed",
       U"静夜思",
       U"净夜诗",
       1,
       std::nullopt,
       kAnywhere,
       {{U'思', U"诗"}, {U'静', U"净"}}},
      {"a slip nearer than a whole difference before it",
       U"abcd",
       U"abcxabcy",
       2,
       Nearest{1, 4, 8},
       kAnywhere,
       {{U'd', U"y"}}},
  };
  for (const auto& c : cases) {
    const Lattice form = chainOf(c.pattern);
    EXPECT_EQ(nearest(form, c.text, c.most, c.startsBefore, slipsOf(form, c.slips)), c.nearest)
        << c.name;
    EXPECT_EQ(byEveryStretch(c.pattern, c.text, c.most, c.startsBefore, c.slips), c.nearest)
        << c.name;
  }
}

// Random patterns and texts over small alphabets, so that near matches abound, with slips or
// without, against every stretch tried in turn; long patterns with small bounds exercise the
// cut-off.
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
    const unsigned most = static_cast<unsigned>(random() % (2 * pattern.size()));
    const std::size_t limit = someLimit(random, text.size());
    const std::map<char32_t, std::u32string> slips = someSlips(random);
    const Lattice form = chainOf(pattern);
    ASSERT_EQ(nearest(form, text, most, limit, slipsOf(form, slips)),
              byEveryStretch(pattern, text, most, limit, slips))
        << std::string(pattern.begin(), pattern.end()) << " in "
        << std::string(text.begin(), text.end()) << " within " << most << " before " << limit;
  }
}

// Random lattices of up to 16 nodes (an edge from each node to the next, and now and then one that
// jumps up to three ahead; a position of one letter or two; slips or none) against every stretch
// measured against every way in turn: the nearest of the ways, by the same order of preference. The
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
    // Every way, position by position, a position's slips those of its first letter.
    const Lattice form = testing::writtenLattice(nodes, edges);
    const std::vector<std::u32string> slips = slipsOf(form, someSlips(random));
    std::vector<Positions> ways;
    for (const std::vector<std::uint32_t>& path : testing::pathsOf(form)) {
      ways.emplace_back();
      for (const std::uint32_t e : path) {
        ways.back().admitted.push_back(form.positionOf(form.edges[e]));
        if (!slips.empty()) ways.back().slips.push_back(slips[form.edges[e].position]);
      }
    }
    std::u32string text;
    for (std::size_t n = random() % 14; text.size() < n;) text += letter();
    const std::size_t fewest = shortest(form);
    const unsigned most = static_cast<unsigned>(random() % std::min<std::size_t>(2 * fewest, 8));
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
    ASSERT_EQ(nearest(form, text, most, limit, slips), best)
        << "round " << round << " before " << limit;
  }
}

}  // namespace
}  // namespace tessivar
