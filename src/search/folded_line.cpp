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

bool foldInSlices(const Texts& texts, Span part, std::size_t keep,
                  const std::function<bool(const Folded& text, std::size_t carried)>& each) {
  const std::string_view all = texts.all();
  Folded window;
  std::size_t knownEnd = part.start;
  for (std::size_t from = part.start; from < part.end;) {
    std::size_t to = std::min(from + kSliceBytes, part.end);
    while (to < part.end && !texts.codepage.startsCharacter(all, to, knownEnd)) ++to;
    const std::size_t carried = std::min(keep, window.text.size());
    window.text.erase(0, window.text.size() - carried);
    window.from.erase(window.from.begin(),
                      window.from.end() - static_cast<std::ptrdiff_t>(carried));
    const Folded slice = foldedLine(texts, {from, to, to}, true);
    window.text += slice.text;
    window.from.insert(window.from.end(), slice.from.begin(), slice.from.end());
    if (each(window, carried)) return true;
    from = to;
  }
  return false;
}

}  // namespace tessivar
