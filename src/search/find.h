// Substring search over the whole text.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessivar {

// A needle prepared for searching: which two of its bytes the fast scan looks for.
struct Needle {
  std::string_view text;  // not empty
  std::size_t rare1;      // offsets into text of its two least common bytes, rare1 < rare2,
  std::size_t rare2;      // less than 64 apart (equal when text has one byte)
};

// Prepares `text` (not empty) for find(); `text` must outlive the result.
Needle prepare(std::string_view text);

// The offset of the first occurrence of the needle in `haystack` at or after `from`, or npos.
std::size_t find(std::string_view haystack, const Needle& needle, std::size_t from);

}  // namespace tessivar
