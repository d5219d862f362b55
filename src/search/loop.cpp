#include "search/loop.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anthology/read.h"
#include "fold/fold.h"
#include "platform/codepage.h"
#include "search/excerpt.h"
#include "search/find.h"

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

// The first hit line that starts at or after a given line start, or none.
using Hits = std::function<std::optional<Line>(std::size_t from)>;

// Lines that hold `needle` as it is spelled.
Hits exact(const Texts& texts, const Needle& needle) {
  return [&texts, needle](std::size_t from) -> std::optional<Line> {
    const std::size_t at = find(texts.all(), needle, from);
    if (at == std::string_view::npos) return std::nullopt;
    return lineAt(texts, at);
  };
}

// Lines whose folded text holds `wanted`, the folded entry (not empty). Candidates are the lines
// that hold some spelling of one of its characters, the one whose spellings are rarest in the
// text; each candidate's text is folded and compared.
Hits loose(const Texts& texts, const Rarity& rarity, const std::u32string& wanted) {
  struct Key {
    std::vector<std::string> spellings;
    std::uint64_t cost = 0;
  };
  Key key;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    Key each;
    for (const char32_t c : unfolded(wanted[k])) {
      std::optional<std::string> spelled = encode(utf8Of(c));
      if (!spelled) continue;
      std::uint32_t rarest = UINT32_MAX;
      for (const char b : *spelled)
        rarest = std::min(rarest, rarity.counts[static_cast<unsigned char>(b)]);
      each.cost += rarest;
      each.spellings.push_back(std::move(*spelled));
    }
    if (k == 0 || each.cost < key.cost) key = std::move(each);
  }
  // Each spelling's next occurrence, kept from call to call: `from` only rises, so each is
  // searched for once over the text.
  struct Candidates {
    std::vector<std::string> spellings;
    std::vector<Needle> needles;
    std::vector<std::size_t> next;  // npos once there is none
    std::vector<bool> known;
  };
  auto state = std::make_shared<Candidates>();
  state->spellings = std::move(key.spellings);
  for (const std::string& spelling : state->spellings)
    state->needles.push_back(prepare(spelling, rarity));
  state->next.assign(state->needles.size(), 0);
  state->known.assign(state->needles.size(), false);
  return [&texts, state, wanted](std::size_t from) -> std::optional<Line> {
    const std::string_view all = texts.all();
    Candidates& c = *state;
    for (;;) {
      std::size_t at = std::string_view::npos;
      for (std::size_t k = 0; k < c.needles.size(); ++k) {
        if (!c.known[k] || (c.next[k] != std::string_view::npos && c.next[k] < from)) {
          c.next[k] = find(all, c.needles[k], from);
          c.known[k] = true;
        }
        at = std::min(at, c.next[k]);
      }
      if (at == std::string_view::npos) return std::nullopt;
      const Line line = lineAt(texts, at);
      std::string text;
      toUtf8(all.substr(line.start, line.end - line.start), text);
      if (folded(text).find(wanted) != std::u32string::npos) return line;
      from = line.next;
    }
  };
}

// Writes the hit blocks of `hits`. Found text is marked with `needle`, if there is one.
Next blocks(const Texts& texts, const Hits& hits, const Needle* needle, Console& console) {
  std::size_t count = 0;
  for (std::optional<Line> i = hits(0);; i = hits(i->next)) {
    // Nothing found after the file shrank is shown.
    if (shrunk()) return Next::kEnd;
    if (!i) return Next::kPrompt;
    if (count != 0 && count % 2 == 0) {
      const std::optional<std::string> query = ask(console, kMore);
      if (!query) return Next::kEnd;
      if (!query->empty()) return Next::kPrompt;
      writeLine(console, kHitRule);
    }
    writeHeading(console, texts, *i, needle);
    const Excerpt shown = excerpt(texts, *i);
    for (Line k = shown.first;; k = lineFrom(texts, k.next)) {
      writeLine(console, texts, k, needle);
      if (k.start == shown.last.start) break;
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
    if (wanted.empty()) return Next::kPrompt;
    return blocks(texts, loose(texts, rarity, wanted), nullptr, console);
  }
  const std::optional<std::string> spelled = encode(entry);
  if (!spelled || spelled->find_first_of("\r\n") != std::string::npos) return Next::kPrompt;
  const Needle needle = prepare(*spelled, rarity);
  return blocks(texts, exact(texts, needle), &needle, console);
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
      return !shrunk();
  }
}

}  // namespace tessivar
