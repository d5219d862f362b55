#include "anthology/poem_index.h"

#include <algorithm>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/utf8.h"

namespace tessivar {
namespace {

bool isNumeral(char32_t c) {
  return std::u32string_view(U"〇零一二三四五六七八九十百千两").find(c) !=
             std::u32string_view::npos ||
         (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９');
}

// The first place at or after `from` where `mark` (at least two bytes) stands in `text`, or npos.
// Sixteen places at a time where SSE2 serves, by the mark's first two bytes: in GBK the title
// mark's first byte starts most punctuation too, and stopping at each took twice the time of
// the rest of the index.
std::size_t markFrom(std::string_view text, std::string_view mark, std::size_t from) {
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(mark[0]), second = _mm_set1_epi8(mark[1]);
  for (; from + 17 <= text.size(); from += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from + 1));
    for (unsigned both = static_cast<unsigned>(
             _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
         both != 0; both &= both - 1) {
      const std::size_t at = from + static_cast<std::size_t>(__builtin_ctz(both));
      if (text.substr(at).starts_with(mark)) return at;
    }
  }
#endif
  return text.find(mark, from);
}

// The offsets of the title lines of `texts`, ascending: the lines that hold the title mark as a
// character of its own.
std::vector<std::uint32_t> titleLines(const Texts& texts) {
  std::vector<std::uint32_t> titles;
  const std::string_view text = texts.all();
  const std::string_view mark = texts.title;
  if (mark.empty()) return titles;
  const auto find = [&](std::size_t from) {
    return mark.size() < 2 ? text.find(mark, from) : markFrom(text, mark, from);
  };
  std::size_t known = 0;
  std::size_t floor = 0;  // the last mark counted: a line break after it starts another line
  for (std::size_t at = find(0); at != text.npos; at = find(at + 1)) {
    if (!texts.codepage.startsCharacter(text, at, known)) continue;
    // A line is one title line however many marks it holds. Only the line's start is looked
    // for, back to the last mark at most (so a line of many marks is read once): going on to
    // each title line's end cost a tenth of a whole run under -l on a large anthology.
    const std::size_t back = text.substr(floor, at - floor).find_last_of("\r\n");
    const std::size_t start = back == text.npos ? 0 : floor + back + 1;
    floor = at;
    if (back == text.npos && !titles.empty()) continue;  // the last title line's
    titles.push_back(static_cast<std::uint32_t>(start));
  }
  return titles;
}

}  // namespace

bool isSectionHeading(std::string_view utf8) {
  std::size_t at = 0;
  const auto next = [&] { return at < utf8.size() ? utf8Next(utf8, at) : U'\0'; };
  if (next() != U'第') return false;
  char32_t c = next();
  if (!isNumeral(c)) return false;
  while (isNumeral(c)) c = next();
  if (std::u32string_view(U"卷部册集编辑章回").find(c) == std::u32string_view::npos) return false;
  while (at < utf8.size())
    if (std::u32string_view(U"，。？！；").find(utf8Next(utf8, at)) != std::u32string_view::npos)
      return false;
  return true;
}

std::size_t PoemIndex::poemAt(std::size_t offset) const {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                  starts.begin()) -
         1;
}

std::size_t PoemIndex::bodyStart(const Texts& texts, std::size_t poem) const {
  if (kinds[poem] == 0) return start(poem);
  return std::min(lineFrom(texts, start(poem)).next, end(poem));
}

LineRange PoemIndex::lines(const Texts& texts, std::size_t poem) const {
  const Line first = lineFrom(texts, start(poem));
  const std::size_t stop = end(poem);
  const std::string_view text = texts.all();
  // The line before the next poem; or the text's last line, which may have no break.
  if (stop == text.size() && text.back() != '\n' && text.back() != '\r')
    return {first, lineAt(texts, stop - 1)};
  return {first, lineBefore(texts, Line{stop, stop, stop})};
}

std::optional<std::size_t> PoemIndex::headingAbove(std::size_t offset) const {
  const auto after = std::upper_bound(headings.begin(), headings.end(), offset);
  if (after == headings.begin()) return std::nullopt;
  return *(after - 1);
}

std::optional<PoemIndex> indexPoems(const Texts& texts) {
  const std::string_view text = texts.all();
  if (text.size() > kMostIndexed) return std::nullopt;
  PoemIndex index;
  index.size = static_cast<std::uint32_t>(text.size());
  if (text.empty()) return index;
  // The lines that begin with 第, noted when the text was checked, told by the stricter rule.
  std::string utf8;
  for (const std::size_t at : texts.headings) {
    const Line line = lineFrom(texts, at);
    utf8.clear();
    texts.codepage.toUtf8(text.substr(line.start, line.end - line.start), utf8);
    if (isSectionHeading(utf8)) index.headings.push_back(static_cast<std::uint32_t>(at));
  }
  const std::vector<std::uint32_t> titles = titleLines(texts);
  // Merged: the text's start, the headings and the title lines, each start once.
  index.starts.reserve(titles.size() + index.headings.size() + 1);
  index.kinds.reserve(index.starts.capacity());
  std::size_t t = 0, h = 0;
  const auto add = [&](std::uint32_t at, std::uint8_t kind) {
    if (!index.starts.empty() && index.starts.back() == at) {
      index.kinds.back() |= kind;
      return;
    }
    index.starts.push_back(at);
    index.kinds.push_back(kind);
  };
  add(0, 0);
  while (t < titles.size() || h < index.headings.size()) {
    const bool title =
        h == index.headings.size() || (t < titles.size() && titles[t] <= index.headings[h]);
    if (title)
      add(titles[t++], PoemIndex::kTitle);
    else
      add(index.headings[h++], PoemIndex::kHeading);
  }
  return index;
}

TitleParts titleParts(const Texts& texts, const Line& titleLine) {
  const std::size_t open = markIn(texts, titleLine, texts.title, titleLine.start);
  if (open == std::string_view::npos)
    return {{titleLine.start, titleLine.start}, {titleLine.end, titleLine.end}};
  const std::size_t from = open + texts.title.size();
  const std::size_t shut = markIn(texts, titleLine, texts.titleEnd, from);
  if (shut == std::string_view::npos)
    return {{from, titleLine.end}, {titleLine.end, titleLine.end}};
  return {{from, shut}, {shut + texts.titleEnd.size(), titleLine.end}};
}

}  // namespace tessivar
