/*
 * Widens a hit line to an excerpt by stepping line by line, up to a title, then down to the next.
 */
#include "search/excerpt.h"

namespace tessivar {

Excerpt excerpt(const Texts& texts, const Line& i) {
  Line first = i;
  if (!isTitle(texts, i)) {
    Line k = i;
    for (std::size_t above = 0; above < kContext && k.start > 0; ++above) {
      k = lineBefore(texts, k);
      if (isTitle(texts, k)) {
        // Only a title moves first; a walk that runs out leaves it at i.
        first = k;
        break;
      }
    }
  }
  Line last = i;
  for (std::size_t below = 0; below < kContext && last.next < texts.all().size(); ++below) {
    const Line next = lineFrom(texts, last.next);
    if (isTitle(texts, next)) break;
    last = next;
  }
  return {first, last};
}

}  // namespace tessivar
