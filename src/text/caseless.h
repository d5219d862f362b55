// Names compared without case: those of character sets and code pages, which are ASCII.
#pragma once

#include <algorithm>
#include <string_view>

namespace tessivar {

// Whether `a` and `b` are the same but for the case of ASCII letters, whatever the locale.
inline bool caselessEqual(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace tessivar
