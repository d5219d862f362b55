#include "fold/fold.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "text/utf8.h"

namespace tessivar {
namespace {

// The tables are generated from OpenCC's and Unicode's data and kept beside this file
// (scripts/tables.sh).
#include "case_folding.inc"
#include "fold_table.inc"
#include "ignorable.inc"
#include "punctuation.inc"
#include "variants.inc"

// Whether `c` is in one of a sorted table's inclusive ranges.
template <typename Table>
bool inRanges(const Table& table, char32_t c) {
  const auto after = std::upper_bound(std::begin(table), std::end(table), c,
                                      [](char32_t x, const auto& range) { return x < range[0]; });
  return after != std::begin(table) && c <= (*(after - 1))[1];
}

bool dropped(char32_t c) { return inRanges(kPunctuation, c) || inRanges(kIgnorable, c); }

// What a sorted table of pairs maps `c` to, or `c`.
template <typename Table>
constexpr char32_t mapped(const Table& table, char32_t c) {
  const auto at = std::lower_bound(std::begin(table), std::end(table), c,
                                   [](const auto& pair, char32_t x) { return pair[0] < x; });
  return at != std::end(table) && (*at)[0] == c ? (*at)[1] : c;
}

using Pair = std::array<char32_t, 2>;

// OpenCC's t2s and then the variants, as one sorted table, so that fold(), a fifth of a loose
// search's time, looks a Chinese character up once. The variants map only characters that t2s
// leaves as they are (variants_gen.py makes them so), so the two tables' keys never meet. Made
// once at start-up: composing it at compile time costs more steps than a compiler allows.
template <std::size_t N, std::size_t M>
std::array<Pair, N + M> composed(const char32_t (&first)[N][2], const char32_t (&then)[M][2]) {
  std::array<Pair, N + M> out{};
  for (std::size_t i = 0, j = 0, k = 0; k < N + M; ++k)
    if (j == M || (i < N && first[i][0] < then[j][0])) {
      out[k] = {first[i][0], mapped(then, first[i][1])};
      ++i;
    } else {
      out[k] = {then[j][0], then[j][1]};
      ++j;
    }
  return out;
}

const auto kChinese = composed(kSimplified, kVariants);

// kChinese turned round, sorted by what a character folds to, so that unfolded() finds every
// character folding to one in a lookup: an initial of pinyin stands for thousands of characters.
const auto kChineseByTarget = [] {
  std::array<Pair, std::size(kChinese)> out;
  std::transform(kChinese.begin(), kChinese.end(), out.begin(), [](const Pair& p) {
    return Pair{p[1], p[0]};
  });
  std::sort(out.begin(), out.end());
  return out;
}();

// Appends to `out` every character that the case folding maps to `c`, and `c` itself when it
// leaves it as it is.
void casePreimages(char32_t c, std::vector<char32_t>& out) {
  if (mapped(kCaseFolded, c) == c) out.push_back(c);
  for (const auto& pair : kCaseFolded)
    if (pair[1] == c) out.push_back(pair[0]);
}

// The CJK ideographs, most of a Chinese text: the blocks from Extension A to the Unified
// Ideographs, and the planes of the extensions. No punctuation, no default-ignorable code point
// and no case folding touches them, so fold() passes those steps over.
constexpr bool ideograph(char32_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0x20000 && c <= 0x3FFFF);
}
constexpr auto amongIdeographs = [](const auto& range) {
  return (range[0] <= 0x9FFF && range[1] >= 0x3400) || (range[0] <= 0x3FFFF && range[1] >= 0x20000);
};
static_assert(std::none_of(std::begin(kPunctuation), std::end(kPunctuation), amongIdeographs),
              "punctuation among the ideographs");
static_assert(std::none_of(std::begin(kIgnorable), std::end(kIgnorable), amongIdeographs),
              "default-ignorable code points among the ideographs");
static_assert(std::none_of(std::begin(kCaseFolded), std::end(kCaseFolded),
                           [](const auto& pair) {
                             return ideograph(pair[0]) || ideograph(pair[1]);
                           }),
              "case folding among the ideographs");

constexpr char32_t kWide = 0xFF01 - 0x21;  // from an ASCII character to its full-width form

}  // namespace

bool ignorable(char32_t c) { return !ideograph(c) && inRanges(kIgnorable, c); }

char32_t fold(char32_t c) {
  if (!ideograph(c)) {
    if (c >= 0xFF01 && c <= 0xFF5E) c -= kWide;
    if (dropped(c)) return kDropped;
    c = mapped(kCaseFolded, c);
  }
  return mapped(kChinese, c);
}

std::u32string folded(std::string_view utf8) {
  std::u32string out;
  for (std::size_t k = 0; k < utf8.size();)
    if (const char32_t f = fold(utf8Next(utf8, k)); f != kDropped) out.push_back(f);
  return out;
}

// The steps of fold() undone one by one, last first; what comes out is then checked, since a
// step may have been taken from a character that an earlier step changes or drops.
std::vector<char32_t> unfolded(char32_t c) {
  if (c == kDropped) return {};
  std::vector<char32_t> chinese;
  if (mapped(kChinese, c) == c) chinese.push_back(c);
  const auto [from, to] =
      std::equal_range(kChineseByTarget.begin(), kChineseByTarget.end(), Pair{c, 0},
                       [](const Pair& x, const Pair& y) { return x[0] < y[0]; });
  for (auto at = from; at != to; ++at) chinese.push_back((*at)[1]);
  // No case folding maps to or from an ideograph (checked above).
  std::vector<char32_t> cased;
  for (const char32_t s : chinese)
    if (ideograph(s))
      cased.push_back(s);
    else
      casePreimages(s, cased);
  std::vector<char32_t> out;
  const auto add = [&](char32_t x) {
    if (fold(x) == c && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
  };
  for (const char32_t x : cased) {
    add(x);
    if (x >= 0x21 && x <= 0x7E) add(x + kWide);
  }
  return out;
}

}  // namespace tessivar
