#include "search/loop.h"

#include <algorithm>
#include <optional>
#include <string>

#include "anthology/read.h"
#include "fold/fold.h"
#include "search/excerpt.h"
#include "search/find.h"
#include "search/hits.h"

namespace tessivar {
namespace {

constexpr std::string_view kEntryRule = "************************************************";
constexpr std::string_view kHitRule = "********************************";
constexpr std::string_view kMore = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> ";

void writeLine(Console& console, std::string_view utf8) {
  write(console, utf8);
  write(console, "\n");
}

constexpr std::string_view kMarkOn = "\x1b[1;31m";
constexpr std::string_view kMarkOff = "\x1b[0m";

// Writes a stored line and a line break: the line's own break shows as an empty line under it.
// Where the console marks found text, each occurrence of the needle is set off.
void writeLine(Console& console, const Texts& texts, const Line& line, const Needle* needle) {
  std::size_t from = line.start;
  if (console.color && needle != nullptr) {
    const std::string_view text = texts.all().substr(0, line.end);
    for (std::size_t at = find(text, *needle, from); at != std::string_view::npos;
         at = find(text, *needle, from)) {
      writeText(console, text.substr(from, at - from));
      write(console, kMarkOn);
      writeText(console, needle->text);
      write(console, kMarkOff);
      from = at + needle->text.size();
    }
  }
  writeText(console, texts.all().substr(from, line.next - from));
  write(console, "\n");
}

// Writes the section heading at or above `line` as a line; before the first one, a line break.
void writeHeading(Console& console, const Texts& texts, const Line& line, const Needle* needle) {
  const auto after = std::upper_bound(texts.headings.begin(), texts.headings.end(), line.start);
  if (after == texts.headings.begin())
    write(console, "\n");
  else
    writeLine(console, texts, lineFrom(texts, *(after - 1)), needle);
}

enum class Next { kPrompt, kEnd };

// Writes the hit blocks of `hits`. Found text is marked with `needle`, if there is one.
Next blocks(const Texts& texts, const Hits& hits, const Needle* needle, Console& console) {
  std::size_t count = 0;
  for (std::optional<Line> i = hits(0);; i = hits(i->next)) {
    // Nothing found after the file shrank is shown.
    if (shrunk(texts.file)) return Next::kEnd;
    if (!i) return Next::kPrompt;
    if (count != 0 && count % 2 == 0) {
      const std::optional<std::string> query = ask(console, kMore);
      if (!query) return Next::kEnd;
      if (!query->empty()) return Next::kPrompt;
      writeLine(console, kHitRule);
    }
    writeHeading(console, texts, *i, needle);
    const Excerpt shown = excerpt(texts, *i);
    // Bytes changed under the program (an editor saving while output waits on a slow reader)
    // may move the line breaks: the walk stops at the excerpt's last line, at the end of the
    // text, or once the file has shrunk, whichever comes first.
    for (Line k = shown.first;; k = lineFrom(texts, k.next)) {
      if (shrunk(texts.file)) return Next::kEnd;
      writeLine(console, texts, k, needle);
      if (k.start >= shown.last.start || k.next >= texts.all().size()) break;
    }
    writeLine(console, kHitRule);
    ++count;
  }
}

// Writes the hit blocks for `entry` (UTF-8, not empty). Exactly: an entry that the code page
// can't spell, or that holds a line break, is in no line. Loosely: an entry that folds to
// nothing is taken as an empty one.
Next scan(const Texts& texts, const Rarity& rarity, const std::string& entry, bool loosely,
          Console& console) {
  if (loosely) {
    const std::u32string wanted = folded(entry);
    // U+FFFD stands for bytes that were not text, and matches nothing.
    if (wanted.empty()) return Next::kPrompt;
    if (wanted.find(U'\uFFFD') != std::u32string::npos) return Next::kPrompt;
    return blocks(texts, looseHits(texts, rarity, wanted), nullptr, console);
  }
  const std::optional<std::string> spelled = texts.codepage.encode(entry);
  if (!spelled || spelled->empty() || spelled->find_first_of("\r\n") != std::string::npos)
    return Next::kPrompt;
  const Needle needle = prepare(*spelled, rarity, texts.codepage);
  return blocks(texts, exactHits(texts, needle), &needle, console);
}

}  // namespace

bool loop(const Texts& texts, Console& console, bool loosely) {
  const std::string prompt = "\n【" + std::string(TxtName) + "】请输入诗名或者部分诗句：\n\n>>> ";
  const Rarity rarity = rarityOf(texts.all());
  for (;;) {
    const std::optional<std::string> entry = ask(console, prompt, /*remember=*/true);
    if (!entry) return true;
    writeLine(console, kEntryRule);
    if (!entry->empty() && scan(texts, rarity, *entry, loosely, console) == Next::kEnd)
      return !shrunk(texts.file);
  }
}

}  // namespace tessivar
