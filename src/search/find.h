// Substring search over the whole text, in the anthology's code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// Several needles prepared for searching at once (prepareAll()), so that one pass over the text
// finds whichever occurs first: the spellings of a character in loose search, the pieces of an
// entry, the characters of a syllable. The members past `texts` are the search's own tables.
struct Needles {
  std::vector<std::string_view> texts;  // the needles, none empty; `which` indexes them
  const Codepage* codepage = nullptr;   // the text's, which tells where characters start

  // For one needle: find()'s.
  std::optional<Needle> alone;
  // For more: where some needle's first `prefix` bytes (1 to 3, no more than the shortest
  // needle's length) may start, a bit for each of 8 groups of needles, by the nibbles of each of
  // those bytes: nibbles[2 * j] by the low nibble of the byte j past the start, nibbles[2 * j + 1]
  // by its high nibble (empty for one needle).
  std::vector<std::array<std::uint8_t, 16>> nibbles;
  std::size_t prefix = 0;

  // Which needles start how: the lowest index of a needle of one byte, plus one, by that byte
  // (0: none); whether some longer needle starts with each pair of bytes (bit b0 * 256 + b1);
  // the longer needles by their first two bytes, then by index.
  std::array<bool, 256> leads{};  // whether some needle starts with each byte
  std::array<std::uint32_t, 256> single{};
  std::array<std::uint64_t, 1024> pairsHeld{};
  struct Keyed {
    std::uint16_t key;  // first byte * 256 + second
    std::uint32_t which;
  };
  std::vector<Keyed> byPrefix;
};

// Prepares `needles` (none empty; any number, repeats allowed) for findAny(), with the byte
// counts of the text to be searched; the needles' bytes must outlive the result.
Needles prepareAll(std::vector<std::string_view> needles, const Rarity& rarity,
                   const Codepage& codepage);

// Where findAny() found a needle: its offset (npos when none) and its index in the list given
// to prepareAll() (the lowest, when several start there).
struct Found {
  std::size_t at;
  std::size_t which;
};

// The first offset in `haystack` at or after `from` (a character start) where one of the needles
// occurs and a character starts, in one pass over the text; the same as the least of find()'s
// answers for each needle.
Found findAny(std::string_view haystack, const Needles& needles, std::size_t from);

// The same as findAny(), by the scalar search alone, which findAny() takes on machines without
// AVX2 and for the text's last bytes: for tests that hold the vector scans to it.
Found findAnyScalar(std::string_view haystack, const Needles& needles, std::size_t from);

}  // namespace tessivar
