/*
 * Title lines are told by a byte search whose matches the code page must confirm; an excerpt walks
 * up, then down from the hit, testing one line at a time.
 */
#include "anthology/poems.h"

namespace tessivar {

std::size_t markIn(const Texts& texts, const Line& line, std::string_view mark, std::size_t from) {
  if (mark.empty()) return std::string_view::npos;
  // Cut at the line's end only, so offsets stay those of the whole text.
  const std::string_view text = texts.all().substr(0, line.end);
  std::size_t known = line.start;
  for (std::size_t at = text.find(mark, from); at != text.npos; at = text.find(mark, at + 1))
    if (texts.codepage.startsCharacter(text, at, known)) return at;
  return std::string_view::npos;
}

bool isTitle(const Texts& texts, const Line& line) {
  return markIn(texts, line, texts.title, line.start) != std::string_view::npos;
}

LineRange excerpt(const Texts& texts, const Line& i) {
  Line first = i;
  if (!isTitle(texts, i)) {
    Line k = i;
    // A title 29 lines up is found on the last step; one 30 up leaves `first` at the hit.
    for (std::size_t above = 0; above < kContext && k.start > 0; ++above) {
      k = lineBefore(texts, k);
      if (isTitle(texts, k)) {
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
