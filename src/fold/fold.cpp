#include "fold/fold.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "text/utf8.h"

namespace tessivar {
namespace {

#include "fold_table.inc"
#include "punctuation.inc"

bool dropped(char32_t c) {
  const auto after = std::upper_bound(std::begin(kDropped), std::end(kDropped), c,
                                      [](char32_t x, const auto& range) { return x < range[0]; });
  return after != std::begin(kDropped) && c <= (*(after - 1))[1];
}

// The simplified form of `c`, or `c`.
char32_t simplified(char32_t c) {
  const auto at = std::lower_bound(std::begin(kSimplified), std::end(kSimplified), c,
                                   [](const auto& pair, char32_t x) { return pair[0] < x; });
  return at != std::end(kSimplified) && (*at)[0] == c ? (*at)[1] : c;
}

}  // namespace

char32_t fold(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII forms
  if (dropped(c)) return 0;
  if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  return simplified(c);
}

std::u32string folded(std::string_view utf8) {
  std::u32string out;
  for (std::size_t k = 0; k < utf8.size();) {
    const std::string_view rest = utf8.substr(k);
    const std::size_t n = utf8Length(rest);
    const char32_t c = n == 0 ? 0xFFFD : utf8Decode(rest, n);
    k += n == 0 ? 1 : n;
    if (const char32_t f = fold(c)) out.push_back(f);
  }
  return out;
}

std::vector<char32_t> unfolded(char32_t c) {
  std::vector<char32_t> out;
  const auto add = [&](char32_t x) {
    if (fold(x) == c && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
  };
  add(c);
  if (c >= 0x21 && c <= 0x7E) add(c + 0xFEE0);
  if (c >= 'a' && c <= 'z') {
    add(c - ('a' - 'A'));
    add(c - ('a' - 'A') + 0xFEE0);
  }
  for (const auto& pair : kSimplified)
    if (pair[1] == c) add(pair[0]);
  return out;
}

}  // namespace tessivar
