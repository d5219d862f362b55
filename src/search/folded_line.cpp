#include "search/folded_line.h"

#include <algorithm>

#include "fold/fold.h"
#include "text/utf8.h"

namespace tessivar {

Folded foldedLine(const Texts& texts, const Line& line, bool spans) {
  const std::string_view all = texts.all();
  std::string utf8;
  texts.codepage.toUtf8(all.substr(line.start, line.end - line.start), utf8);
  Folded out;
  if (!spans) {
    out.text = folded(utf8);
    return out;
  }
  std::size_t start = line.start, known = line.start;
  for (std::size_t k = 0; k < utf8.size();) {
    const char32_t c = utf8Next(utf8, k);
    std::size_t end = std::min(start + 1, line.end);
    while (end < line.end && !texts.codepage.startsCharacter(all, end, known)) ++end;
    if (const char32_t f = fold(c); f != kDropped) {
      out.text.push_back(f);
      out.from.push_back({start, end});
    }
    start = end;
  }
  return out;
}

}  // namespace tessivar
