// Substring search over the whole text, in the anthology's code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/codepage.h"

namespace tessivar {

// How often each byte value occurs in a text, counted on a sample of it.
struct Rarity {
  std::array<std::uint32_t, 256> counts{};
};

// The byte counts of `text`, from up to 64 pieces of 4 KiB spread evenly over it.
Rarity rarityOf(std::string_view text);

// A needle prepared for searching: which two of its bytes the fast scan looks for, and the code
// page that tells where the searched text's characters start.
struct Needle {
  std::string_view text;  // not empty
  std::size_t rare1;      // offsets into text of its two least common bytes, rare1 < rare2,
  std::size_t rare2;      // less than 64 apart (equal when text has one byte)
  const Codepage* codepage;
};

// Prepares `text` (not empty, in `codepage`) for find(), with the byte counts of the text to be
// searched; `text` and `codepage` must outlive the result.
Needle prepare(std::string_view text, const Rarity& rarity, const Codepage& codepage);

// The offset of the first occurrence of the needle in `haystack` at or after `from` (a character
// start) that starts a character in the needle's code page, or npos.
std::size_t find(std::string_view haystack, const Needle& needle, std::size_t from);

// The same as find(), by the scalar search alone, which find() takes on machines without AVX2
// and for the text's last bytes: for tests that hold the vector scan to it.
std::size_t findScalar(std::string_view haystack, const Needle& needle, std::size_t from);

}  // namespace tessivar
