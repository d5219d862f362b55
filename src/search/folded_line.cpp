#include "search/folded_line.h"

#include <algorithm>

#include "fold/fold.h"
#include "text/utf8.h"

namespace tessivar {

Folded foldedLine(const Texts& texts, const Line& line, bool spans) {
  const std::string_view all = texts.all();
  Folded out;
  std::string utf8;
  // Converted 64 KiB at a time, in whole characters: the UTF-8 form of a line of hundreds of
  // megabytes, most of it punctuation that folds away, is never held whole.
  constexpr std::size_t kAtOnce = 64 * 1024;
  std::size_t knownEnd = line.start;
  for (std::size_t from = line.start; from < line.end;) {
    std::size_t to = std::min(from + kAtOnce, line.end);
    while (to < line.end && !texts.codepage.startsCharacter(all, to, knownEnd)) ++to;
    utf8.clear();
    texts.codepage.toUtf8(all.substr(from, to - from), utf8);
    std::size_t start = from, known = from;
    for (std::size_t k = 0; k < utf8.size();) {
      const char32_t f = fold(utf8Next(utf8, k));
      if (!spans) {
        if (f != kDropped) out.text.push_back(f);
        continue;
      }
      std::size_t end = std::min(start + 1, to);
      while (end < to && !texts.codepage.startsCharacter(all, end, known)) ++end;
      if (f != kDropped) {
        out.text.push_back(f);
        out.from.push_back({start, end});
      }
      start = end;
    }
    from = to;
  }
  return out;
}

}  // namespace tessivar
