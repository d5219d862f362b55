#include "anthology/breaks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessivar {

// Sixteen bytes at a time: a line break is one byte in every thirty or so of Chinese text, and
// testing byte by byte took as long as decoding the text did.
const char* findBreak(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (end - from >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
    if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  for (; from < end; ++from)
    if (*from == '\n' || *from == '\r') return from;
  return end;
}

}  // namespace tessivar
