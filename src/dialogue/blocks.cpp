#include "dialogue/blocks.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "anthology/poems.h"
#include "text/visible.h"

namespace tessivar {
namespace {

constexpr std::string_view kHitRule = "********************************";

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
  writeMarked(console, whole(texts, line), marks);
  write(console, "\n");
}

// The poems already shown, by their first and last lines' offsets, so that each is shown once
// whatever the order of the hits.
class Seen {
 public:
  // The poem that holds `line`, unless it has been seen before.
  std::optional<LineRange> firstTime(const Texts& texts, const Line& line) {
    const auto after = poems_.upper_bound(line.start);
    if (after != poems_.begin() && line.start <= std::prev(after)->second) return std::nullopt;
    const LineRange whole = poem(texts, line);
    poems_.emplace(whole.first.start, whole.last.start);
    return whole;
  }

 private:
  std::map<std::size_t, std::size_t> poems_;
};

// The lines of the block for `hit`, or nothing when the hit's poem has been shown.
std::optional<LineRange> blockOf(const Texts& texts, const Line& hit, bool poems, Seen& seen) {
  if (poems) return seen.firstTime(texts, hit);
  return excerpt(texts, hit);
}

}  // namespace

Shown writeBlocks(const Texts& texts, Source& hits, Console& console, bool poems,
                  const std::function<Answer()>& more) {
  const Matcher& matcher = hits.matcher();
  Seen seen;
  Shown shown{Outcome::kAll, {}};
  std::size_t blocks = 0;
  for (std::optional<Hit> i = hits.next();; i = hits.next()) {
    // Nothing found after the file shrank is shown; nothing more is, once output fails.
    if (shrunk(texts.file)) return {Outcome::kShrunk, shown.tally};
    if (console.broken) return {Outcome::kEnded, shown.tally};
    if (!i) return shown;
    const std::optional<LineRange> block = blockOf(texts, i->line, poems, seen);
    if (!block) {
      ++shown.tally.hits;
      continue;
    }
    if (blocks != 0 && blocks % 2 == 0 && more) {
      switch (more()) {
        case Answer::kGoOn:
          break;
        case Answer::kStop:
          return {Outcome::kStopped, shown.tally};
        case Answer::kEnd:
          return {Outcome::kEnded, shown.tally};
      }
      // The answer may have been long in coming: an editor may have saved a shorter file.
      if (shrunk(texts.file)) return {Outcome::kShrunk, shown.tally};
      writeLine(console, kHitRule);
    }
    ++shown.tally.hits;
    if (poems) ++shown.tally.poems;
    // The section heading at or above the hit (an excerpt may reach back across it); a poem
    // that starts with it shows it once.
    const auto& headings = texts.headings;
    const auto after = std::upper_bound(headings.begin(), headings.end(), i->line.start);
    if (after == headings.begin())
      write(console, "\n");
    else if (!poems || *(after - 1) != block->first.start)
      writeLine(console, texts, lineFrom(texts, *(after - 1)), matcher);
    // Bytes changed under the program (an editor saving while output waits on a slow reader)
    // may move the line breaks: the walk stops at the block's last line, at the end of the
    // text, or once the file has shrunk, whichever comes first.
    for (Line k = block->first;; k = lineFrom(texts, k.next)) {
      if (shrunk(texts.file)) return {Outcome::kShrunk, shown.tally};
      writeLine(console, texts, k, matcher);
      if (k.start >= block->last.start || k.next >= texts.all().size()) break;
    }
    writeLine(console, kHitRule);
    ++blocks;
  }
}

Tally count(const Texts& texts, Source& hits, bool poems) {
  Seen seen;
  Tally tally;
  for (std::optional<Hit> i = hits.next(); i; i = hits.next()) {
    ++tally.hits;
    if (poems && seen.firstTime(texts, i->line)) ++tally.poems;
  }
  return tally;
}

void writeTally(Console& console, const Tally& tally, const std::string& entry,
                const Search& search) {
  if (tally.hits != 0) {
    writeLine(console, "共找到 " + std::to_string(tally.hits) + " 处，在 " +
                           std::to_string(tally.poems) + " 首诗中。");
    return;
  }
  writeLine(console, "没有找到“" + visible(entry) + "”。");
  if (!search.loose && !search.fuzzy)
    writeLine(console, "可以试试 -l（宽松查找：繁简、标点、全角半角都不管）或 -Z（模糊查找）。");
  else if (!search.fuzzy)
    writeLine(console, "可以试试 -Z（模糊查找：容许错字、漏字、多字）。");
}

}  // namespace tessivar
