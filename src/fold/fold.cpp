#include "fold/fold.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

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

// The length of the valid UTF-8 character at the start of s, or 0 if none starts there.
std::size_t utf8Length(const unsigned char* s, std::size_t size) {
  const unsigned char b = s[0];
  if (b < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (size < n || s[1] < lo || s[1] > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (s[k] < 0x80 || s[k] > 0xBF) return 0;
  return n;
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
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t k = 0; k < utf8.size();) {
    const std::size_t n = utf8Length(s + k, utf8.size() - k);
    char32_t c = 0xFFFD;
    if (n == 1) {
      c = s[k];
    } else if (n > 1) {
      c = s[k] & (0x7F >> n);
      for (std::size_t j = 1; j < n; ++j) c = c << 6 | (s[k + j] & 0x3F);
    }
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

std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace tessivar
