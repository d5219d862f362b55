#include "dialogue/loop.h"

#include <algorithm>
#include <optional>
#include <string>

#include "anthology/read.h"
#include "search/excerpt.h"
#include "search/find.h"
#include "search/source.h"

namespace tessivar {
namespace {

constexpr std::string_view kEntryRule = "************************************************";
constexpr std::string_view kHitRule = "********************************";
constexpr std::string_view kMore = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> ";

void writeLine(Console& console, std::string_view utf8) {
  write(console, utf8);
  write(console, "\n");
}

// Writes a stored line and a line break: the line's own break shows as an empty line under it.
// Where the console shows colours, what matches the entry is set off.
void writeLine(Console& console, const Texts& texts, const Line& line, const Matcher& matcher) {
  std::vector<Span> marks;
  if (console.color) {
    marks = matcher.marks(line);
    for (Span& mark : marks) {
      mark.start -= line.start;
      mark.end -= line.start;
    }
  }
  writeMarked(console, texts.all().substr(line.start, line.next - line.start), marks);
  write(console, "\n");
}

// Writes the section heading at or above `line` as a line; before the first one, a line break.
void writeHeading(Console& console, const Texts& texts, const Line& line, const Matcher& matcher) {
  const auto after = std::upper_bound(texts.headings.begin(), texts.headings.end(), line.start);
  if (after == texts.headings.begin())
    write(console, "\n");
  else
    writeLine(console, texts, lineFrom(texts, *(after - 1)), matcher);
}

enum class Next { kPrompt, kEnd };

// Writes a hit block for each hit that `hits` yields, two at a time.
Next blocks(const Texts& texts, Source& hits, Console& console) {
  std::size_t count = 0;
  for (std::optional<Hit> i = hits.next();; i = hits.next()) {
    // Nothing found after the file shrank is shown.
    if (shrunk(texts.file)) return Next::kEnd;
    if (!i) return Next::kPrompt;
    if (count != 0 && count % 2 == 0) {
      const std::optional<std::string> query = ask(console, kMore);
      if (!query) return Next::kEnd;
      if (!query->empty()) return Next::kPrompt;
      // The answer may have been long in coming: an editor may have saved a shorter file.
      if (shrunk(texts.file)) return Next::kEnd;
      writeLine(console, kHitRule);
    }
    writeHeading(console, texts, i->line, hits.matcher());
    const Excerpt shown = excerpt(texts, i->line);
    // Bytes changed under the program (an editor saving while output waits on a slow reader)
    // may move the line breaks: the walk stops at the excerpt's last line, at the end of the
    // text, or once the file has shrunk, whichever comes first.
    for (Line k = shown.first;; k = lineFrom(texts, k.next)) {
      if (shrunk(texts.file)) return Next::kEnd;
      writeLine(console, texts, k, hits.matcher());
      if (k.start >= shown.last.start || k.next >= texts.all().size()) break;
    }
    writeLine(console, kHitRule);
    ++count;
  }
}

}  // namespace

bool loop(const Texts& texts, Console& console, const Search& search) {
  const std::string prompt = "\n【" + std::string(TxtName) + "】请输入诗名或者部分诗句：\n\n>>> ";
  const Rarity rarity = rarityOf(texts.all());
  for (;;) {
    const std::optional<std::string> entry = ask(console, prompt, /*remember=*/true);
    if (!entry) return true;
    writeLine(console, kEntryRule);
    if (entry->empty()) continue;
    Source hits = sourceFor(texts, rarity, *entry, search);
    if (blocks(texts, hits, console) == Next::kEnd) return !shrunk(texts.file);
  }
}

}  // namespace tessivar
