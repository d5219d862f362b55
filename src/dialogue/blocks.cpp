#include "dialogue/blocks.h"

#include <algorithm>
#include <optional>
#include <string>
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

// What to set off in a stored line, as offsets into it: what matches the entry, where the
// console shows colours; else nothing.
std::vector<Span> marksIn(const Console& console, const Line& line, const Matcher& matcher) {
  std::vector<Span> marks;
  if (console.color) {
    marks = matcher.marks(line);
    for (Span& mark : marks) {
      mark.start -= line.start;
      mark.end -= line.start;
    }
  }
  return marks;
}

// Writes a stored line and a line break: the line's own break shows as an empty line under it.
// Where the console shows colours, what matches the entry is set off.
void writeLine(Console& console, const Texts& texts, const Line& line, const Matcher& matcher) {
  writeMarked(console, whole(texts, line), marksIn(console, line, matcher));
  write(console, "\n");
}

// The line's text as stored, without its break.
std::string_view textOf(const Texts& texts, const Line& line) {
  return texts.all().substr(line.start, line.end - line.start);
}

// The poems already shown, so that each is shown once whatever the order of the hits: by their
// numbers in the index under the reader options.
class Seen {
 public:
  explicit Seen(const PoemIndex* poems) : seen_(poems ? poems->count() : 0) {}

  // Whether the poem numbered `poem` is seen for the first time; it is seen from now on.
  bool firstTime(std::size_t poem) {
    if (seen_[poem]) return false;
    seen_[poem] = true;
    return true;
  }

 private:
  std::vector<bool> seen_;
};

// The lines of the block for `hit`, or nothing when the hit's poem has been shown.
std::optional<LineRange> blockOf(const Texts& texts, const PoemIndex* poems, const Line& hit,
                                 Show show, Seen& seen) {
  if (show != Show::kPoems) {
    LineRange lines = excerpt(texts, hit);
    if (!poems) return lines;
    // Under the reader options a heading starts a poem too: the excerpt stays inside the hit's.
    const LineRange whole = poems->lines(texts, poems->poemAt(hit.start));
    if (lines.first.start < whole.first.start) lines.first = whole.first;
    if (lines.last.start > whole.last.start) lines.last = whole.last;
    return lines;
  }
  const std::size_t poem = poems->poemAt(hit.start);
  if (!seen.firstTime(poem)) return std::nullopt;
  return poems->lines(texts, poem);
}

// The offset of the section heading at or above `offset`: texts.headings (every line that
// begins with the heading mark) in the default dialogue, the index's under the reader options.
std::optional<std::size_t> headingAbove(const Texts& texts, const PoemIndex* poems,
                                        std::size_t offset) {
  if (poems) return poems->headingAbove(offset);
  const auto& headings = texts.headings;
  const auto after = std::upper_bound(headings.begin(), headings.end(), offset);
  if (after == headings.begin()) return std::nullopt;
  return *(after - 1);
}

// Asks `more` and tells what to do: nullopt to go on, else the outcome to end with.
std::optional<Outcome> goOn(const Texts& texts, const std::function<Answer()>& more) {
  switch (more()) {
    case Answer::kGoOn:
      break;
    case Answer::kStop:
      return Outcome::kStopped;
    case Answer::kEnd:
      return Outcome::kEnded;
  }
  // The answer may have been long in coming: an editor may have saved a shorter file.
  if (shrunk(texts.file)) return Outcome::kShrunk;
  return std::nullopt;
}

// The lines that writeTitles() writes between two questions.
constexpr std::size_t kTitlesAPage = 20;

}  // namespace

Show showOf(const Showing& showing, Asks asked) {
  if (showing.titles) return Show::kTitles;
  return showing.wholePoems || asked == Asks::kPoems ? Show::kPoems : Show::kExcerpts;
}

Shown writeBlocks(const Texts& texts, const PoemIndex* poems, Source& hits, Console& console,
                  Show show, const std::function<Answer()>& more) {
  if (show == Show::kTitles) return writeTitles(texts, *poems, hits, console, more);
  const Matcher& matcher = hits.matcher();
  Seen seen(poems);
  Shown shown{Outcome::kAll, {}};
  std::size_t blocks = 0;
  for (std::optional<Hit> i = hits.next();; i = hits.next()) {
    // Nothing found after the file shrank is shown; nothing more is, once output fails.
    if (shrunk(texts.file)) return {Outcome::kShrunk, shown.tally};
    if (console.broken) return {Outcome::kEnded, shown.tally};
    if (!i) return shown;
    const std::optional<LineRange> block = blockOf(texts, poems, i->line, show, seen);
    if (!block) {
      ++shown.tally.hits;
      continue;
    }
    if (blocks != 0 && blocks % 2 == 0 && more) {
      if (const std::optional<Outcome> end = goOn(texts, more)) return {*end, shown.tally};
      writeLine(console, kHitRule);
    }
    ++shown.tally.hits;
    if (show == Show::kPoems) ++shown.tally.poems;
    // The section heading at or above the hit (in the default dialogue an excerpt may reach
    // back across it); under the reader options, a block that starts with it shows it once.
    const std::optional<std::size_t> heading = headingAbove(texts, poems, i->line.start);
    if (!heading)
      write(console, "\n");
    else if (!poems || *heading != block->first.start)
      writeLine(console, texts, lineFrom(texts, *heading), matcher);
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

Shown writeTitles(const Texts& texts, const PoemIndex& poems, Source& hits, Console& console,
                  const std::function<Answer()>& more) {
  Seen seen(&poems);
  Shown shown{Outcome::kAll, {}};
  std::string line;
  for (std::optional<Hit> i = hits.next();; i = hits.next()) {
    if (shrunk(texts.file)) return {Outcome::kShrunk, shown.tally};
    if (console.broken) return {Outcome::kEnded, shown.tally};
    if (!i) return shown;
    const std::size_t poem = poems.poemAt(i->line.start);
    if (!poems.titled(poem)) continue;
    ++shown.tally.hits;
    if (!seen.firstTime(poem)) continue;
    if (shown.tally.poems != 0 && shown.tally.poems % kTitlesAPage == 0 && more)
      if (const std::optional<Outcome> end = goOn(texts, more)) return {*end, shown.tally};
    ++shown.tally.poems;
    // The title line and the heading, each with its tabs as spaces, so that the one tab between
    // them parts the line in two, and with what matches the entry set off as in any shown line.
    // A tab byte is a tab in every code page read: none uses it within a character.
    const auto writeUntabbed = [&](const Line& stored) {
      line.assign(textOf(texts, stored));
      std::replace(line.begin(), line.end(), '\t', ' ');
      writeMarked(console, line, marksIn(console, stored, hits.matcher()));
    };
    const Line title = lineFrom(texts, poems.start(poem));
    writeUntabbed(title);
    write(console, "\t");
    if (const std::optional<std::size_t> heading = poems.headingAbove(title.start))
      writeUntabbed(lineFrom(texts, *heading));
    write(console, "\n");
  }
}

Tally count(const PoemIndex* poems, Source& hits, Show show) {
  Seen seen(poems);
  Tally tally;
  for (std::optional<Hit> i = hits.next(); i; i = hits.next()) {
    if (show == Show::kExcerpts) {
      ++tally.hits;
      continue;
    }
    const std::size_t poem = poems->poemAt(i->line.start);
    if (show == Show::kTitles && !poems->titled(poem)) continue;
    ++tally.hits;
    if (seen.firstTime(poem)) ++tally.poems;
  }
  return tally;
}

void writeTally(Console& console, Show show, const Tally& tally, const std::string& entry,
                const Search& search) {
  if (show == Show::kExcerpts || (show == Show::kTitles && tally.hits != 0)) return;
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
