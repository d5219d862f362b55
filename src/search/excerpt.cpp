#include "search/excerpt.h"

#include <algorithm>

namespace tessivar {

Excerpt excerpt(const Texts& texts, std::size_t i) {
  std::size_t first = i;
  if (!isTitle(texts.line(i))) {
    for (std::size_t k = i; k > 0 && i - k < kContext; --k) {
      if (isTitle(texts.line(k - 1))) {
        first = k - 1;
        break;
      }
    }
  }
  const std::size_t limit = std::min(texts.size() - 1, i + kContext);
  std::size_t last = i;
  while (last < limit && !isTitle(texts.line(last + 1))) ++last;
  return {first, last};
}

}  // namespace tessivar
