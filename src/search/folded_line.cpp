#include "search/folded_line.h"

#include <algorithm>
#include <deque>

#include "fold/fold.h"
#include "text/utf8.h"

namespace tessivar {

std::size_t sliceEnd(const Texts& texts, std::size_t from, std::size_t end, std::size_t& known) {
  if (end - from <= kSliceBytes) return end;
  std::size_t to = from + kSliceBytes;
  while (to < end && !texts.codepage.startsCharacter(texts.all(), to, known)) ++to;
  return to;
}

Folded foldedLine(const Texts& texts, const Line& line, bool spans) {
  const std::string_view all = texts.all();
  Folded out;
  std::string utf8;
  // Converted a slice at a time, in whole characters: the UTF-8 form of a line of hundreds of
  // megabytes, most of it punctuation that folds away, is never held whole.
  std::size_t knownEnd = line.start;
  for (std::size_t from = line.start; from < line.end;) {
    const std::size_t to = sliceEnd(texts, from, line.end, knownEnd);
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
                  const std::function<bool(const Folded& text, std::size_t first)>& each) {
  Folded window;                   // from the slice under test on
  std::deque<std::size_t> counts;  // the folded characters of each slice in the window
  std::size_t from = part.start, knownEnd = part.start;
  const auto more = [&] {
    const std::size_t to = sliceEnd(texts, from, part.end, knownEnd);
    const Folded slice = foldedLine(texts, {from, to, to}, true);
    window.text += slice.text;
    window.from.insert(window.from.end(), slice.from.begin(), slice.from.end());
    counts.push_back(slice.text.size());
    from = to;
  };
  // A match that starts in a slice is seen whole only with what follows it, as in a line's windows
  // (CrossLines::window()): carrying what came before instead found 洗 of 洗安 for xian where 安
  // was the next slice's.
  while (from < part.end || !counts.empty()) {
    if (counts.empty()) more();
    while (from < part.end && window.text.size() - counts.front() < keep) more();
    const std::size_t first = counts.front();
    if (first != 0 && each(window, first)) return true;
    window.text.erase(0, first);
    window.from.erase(window.from.begin(),
                      window.from.begin() + static_cast<std::ptrdiff_t>(first));
    counts.pop_front();
  }
  return false;
}

}  // namespace tessivar
