#include "anthology/breaks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessivar {

// Sixteen bytes at a time, each LF taken from a bit mask: a line is about 36 bytes of Chinese
// text, and a memchr call per line cost twice as much.
void appendLineEnds(const char* text, std::size_t from, std::size_t to,
                    std::vector<std::uint32_t>& ends) {
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; to - at >= 16; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
         mask != 0; mask &= mask - 1)
      ends.push_back(static_cast<std::uint32_t>(at + __builtin_ctz(mask) + 1));
  }
#endif
  for (; at < to; ++at)
    if (text[at] == '\n') ends.push_back(static_cast<std::uint32_t>(at + 1));
}

}  // namespace tessivar
