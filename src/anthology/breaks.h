// Finding the line ends of decoded text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessivar {

// Appends to `ends`, in order, the offset just past every LF in text[from, to).
// Offsets fit in 32 bits: to <= 2^32 - 1.
void appendLineEnds(const char* text, std::size_t from, std::size_t to,
                    std::vector<std::uint32_t>& ends);

}  // namespace tessivar
