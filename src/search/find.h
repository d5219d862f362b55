// Substring search over the whole text.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessivar {

// The offset of the first occurrence of `needle` in `haystack` at or after `from`, or npos.
// `needle` is not empty.
std::size_t find(std::string_view haystack, std::string_view needle, std::size_t from);

}  // namespace tessivar
