// The poem excerpt on arbitrary line lists and hit lines: first <= i <= last, at most 29 lines
// on either side, and bounded exactly by title lines (尽尽 holds the title mark's bytes across
// its two characters, and is none).
#include <cstdint>
#include <string>
#include <vector>

#include "anthology/poems.h"
#include "check.h"
#include "fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessivar;
  if (size < 3) return 0;
  // Bytes 0 and 1 pick the hit line; each further byte is a line of one of four kinds.
  static const char* const kinds[] = {"【题】\r\n", "句。\n", "第一卷\r", "第【题】\n", "尽尽\r\n"};
  std::string text;
  for (std::size_t k = 2; k < size; ++k) text += kinds[data[k] % 5];
  const Texts texts = testing::textsOf(text);
  std::vector<Line> lines;
  for (std::size_t at = 0; at < texts.all().size(); at = lines.back().next)
    lines.push_back(lineFrom(texts, at));
  const std::size_t i = (data[0] | data[1] << 8) % lines.size();
  const auto title = [&](std::size_t k) { return isTitle(texts, lines[k]); };
  const auto number = [&](const Line& line) {
    std::size_t k = 0;
    while (lines[k].start != line.start) ++k;
    return k;
  };

  const LineRange shown = excerpt(texts, lines[i]);
  const struct { std::size_t first, last; } got{number(shown.first), number(shown.last)};
  FUZZ_CHECK(got.first <= i && i <= got.last && got.last < lines.size());
  FUZZ_CHECK(i - got.first <= kContext && got.last - i <= kContext);
  // Above: the hit itself if a title, else the nearest title within reach, else the hit.
  if (title(i)) {
    FUZZ_CHECK(got.first == i);
  } else {
    for (std::size_t k = got.first + 1; k < i; ++k) FUZZ_CHECK(!title(k));
    if (got.first < i)
      FUZZ_CHECK(title(got.first));
    else
      for (std::size_t k = i - std::min(i, kContext); k < i; ++k) FUZZ_CHECK(!title(k));
  }
  // Below: no title after the hit, and the excerpt stops at a title, the limit or the end.
  for (std::size_t k = i + 1; k <= got.last; ++k) FUZZ_CHECK(!title(k));
  FUZZ_CHECK(got.last + 1 == lines.size() || got.last == i + kContext || title(got.last + 1));
  return 0;
}
