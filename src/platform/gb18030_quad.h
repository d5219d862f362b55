// GB18030's four-byte sequences, numbered: a b c d, with a and c from 0x81 to 0xFE and b and d
// from 0x30 to 0x39, counted from 0 in the order of their bytes. The checking pass, the converter
// and the tables' generator index their tables so.
#pragma once

#include <array>
#include <cstdint>

namespace tessivar::gb18030 {

// How many such sequences there are.
constexpr std::uint32_t kQuads = 126 * 10 * 126 * 10;

// The number of the four bytes at `p`, which have that shape.
constexpr std::uint32_t quadIndex(const unsigned char* p) {
  return (p[0] - 0x81u) * 12600 + (p[1] - 0x30u) * 1260 + (p[2] - 0x81u) * 10 + (p[3] - 0x30u);
}

// The four bytes numbered `index` (below kQuads).
constexpr std::array<char, 4> quadBytes(std::uint32_t index) {
  return {static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
          static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
}

}  // namespace tessivar::gb18030
