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
template <std::size_t N>
char32_t mapped(const char32_t (&table)[N][2], char32_t c) {
  const auto at = std::lower_bound(std::begin(table), std::end(table), c,
                                   [](const auto& pair, char32_t x) { return pair[0] < x; });
  return at != std::end(table) && (*at)[0] == c ? (*at)[1] : c;
}

// Appends to `out` every character that `table` maps to `c`, and `c` itself when the table
// leaves it as it is.
template <std::size_t N>
void preimages(const char32_t (&table)[N][2], char32_t c, std::vector<char32_t>& out) {
  if (mapped(table, c) == c) out.push_back(c);
  for (const auto& pair : table)
    if (pair[1] == c) out.push_back(pair[0]);
}

constexpr char32_t kWide = 0xFF01 - 0x21;  // from an ASCII character to its full-width form

}  // namespace

char32_t fold(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) c -= kWide;
  if (dropped(c)) return kDropped;
  return mapped(kVariants, mapped(kSimplified, mapped(kCaseFolded, c)));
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
  std::vector<char32_t> variants, simplified, cased;
  preimages(kVariants, c, variants);
  for (const char32_t v : variants) preimages(kSimplified, v, simplified);
  for (const char32_t s : simplified) preimages(kCaseFolded, s, cased);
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
