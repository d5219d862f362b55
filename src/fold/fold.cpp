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
#include "punctuation.inc"
#include "variants.inc"

bool dropped(char32_t c) {
  const auto after = std::upper_bound(std::begin(kPunctuation), std::end(kPunctuation), c,
                                      [](char32_t x, const auto& range) { return x < range[0]; });
  return after != std::begin(kPunctuation) && c <= (*(after - 1))[1];
}

// What a sorted table of pairs maps `c` to, or `c`.
template <typename Table>
constexpr char32_t mapped(const Table& table, char32_t c) {
  const auto at = std::lower_bound(std::begin(table), std::end(table), c,
                                   [](const auto& pair, char32_t x) { return pair[0] < x; });
  return at != std::end(table) && (*at)[0] == c ? (*at)[1] : c;
}

// Appends to `out` every character that `table` maps to `c`, and `c` itself when the table
// leaves it as it is.
template <typename Table>
void preimages(const Table& table, char32_t c, std::vector<char32_t>& out) {
  if (mapped(table, c) == c) out.push_back(c);
  for (const auto& pair : table)
    if (pair[1] == c) out.push_back(pair[0]);
}

// OpenCC's t2s and then the variants, as one sorted table, so that fold(), a fifth of a loose
// search's time, looks a Chinese character up once. The variants map only characters that t2s
// leaves as they are, so the two tables' keys never meet.
template <std::size_t N, std::size_t M>
constexpr std::array<std::array<char32_t, 2>, N + M> composed(const char32_t (&first)[N][2],
                                                              const char32_t (&then)[M][2]) {
  std::array<std::array<char32_t, 2>, N + M> out{};
  for (std::size_t i = 0, j = 0, k = 0; k < N + M; ++k) {
    if (i < N && j < M && first[i][0] == then[j][0]) throw "a character in both tables";
    if (j == M || (i < N && first[i][0] < then[j][0])) {
      out[k] = {first[i][0], mapped(then, first[i][1])};
      ++i;
    } else {
      out[k] = {then[j][0], then[j][1]};
      ++j;
    }
  }
  return out;
}

constexpr auto kChinese = composed(kSimplified, kVariants);

// The CJK ideographs, most of a Chinese text: the blocks from Extension A to the Unified
// Ideographs, and the planes of the extensions. No punctuation and no case folding touches them,
// so fold() passes those steps over.
constexpr bool ideograph(char32_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0x20000 && c <= 0x3FFFF);
}
static_assert(std::none_of(std::begin(kPunctuation), std::end(kPunctuation),
                           [](const auto& range) {
                             return (range[0] <= 0x9FFF && range[1] >= 0x3400) ||
                                    (range[0] <= 0x3FFFF && range[1] >= 0x20000);
                           }),
              "punctuation among the ideographs");
static_assert(std::none_of(std::begin(kCaseFolded), std::end(kCaseFolded),
                           [](const auto& pair) { return ideograph(pair[0]); }),
              "case folding among the ideographs");

constexpr char32_t kWide = 0xFF01 - 0x21;  // from an ASCII character to its full-width form

}  // namespace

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
  std::vector<char32_t> chinese, cased;
  preimages(kChinese, c, chinese);
  for (const char32_t s : chinese) preimages(kCaseFolded, s, cased);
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
