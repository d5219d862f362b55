#include "browse/reader.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "browse/draw.h"
#include "browse/edit.h"
#include "browse/layout.h"
#include "browse/results.h"
#include "dialogue/blocks.h"
#include "platform/file.h"
#include "search/find.h"
#include "search/source.h"
#include "text/utf8.h"
#include "text/visible.h"

namespace tessivar {
namespace {

// The most lines of a poem the reader shows: a file without title lines is one poem of millions
// of lines, which would be converted and wrapped whole for every key.
constexpr std::size_t kMostPoemLines = 20000;

std::string entryUtf8(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) out += utf8Of(c);
  return out;
}

Left leaving(int status) {
  Left left;
  left.status = status;
  return left;
}

Search searchIn(Mode mode, const Browsing& how, const PoemIndex& poems) {
  return {.loose = mode != Mode::kExact,
          .fuzzy = mode == Mode::kFuzzy,
          .differences = how.differences,
          .poems = &poems};
}

// The text of a line, without its break, as UTF-8.
std::string lineUtf8(const Texts& texts, std::size_t start, std::size_t end) {
  std::string out;
  texts.codepage.toUtf8(texts.all().substr(start, end - start), out);
  return out;
}

// The shown poem's lines as UTF-8 with their marks, made once a poem and entry.
class PoemShown {
 public:
  PoemShown(const Texts& texts, const PoemIndex& poems) : texts_(texts), poems_(poems) {}

  const std::vector<PoemLine>& lines(std::size_t poem, const Matcher* marker, std::uint64_t asked) {
    if (made_ && poem == poem_ && asked == asked_ && (marker != nullptr) == marked_) return lines_;
    made_ = true;
    poem_ = poem;
    asked_ = asked;
    marked_ = marker != nullptr;
    lines_.clear();
    const LineRange range = poems_.lines(texts_, poem);
    for (Line line = range.first; lines_.size() < kMostPoemLines;
         line = lineFrom(texts_, line.next)) {
      PoemLine shown;
      std::size_t at = line.start;
      if (marker) {
        for (const Span& mark : marker->marks(line)) {
          const std::size_t start = std::max(mark.start, at), end = std::min(mark.end, line.end);
          if (start >= end) continue;
          shown.text += lineUtf8(texts_, at, start);
          const std::size_t from = shown.text.size();
          shown.text += lineUtf8(texts_, start, end);
          shown.marks.push_back({from, shown.text.size()});
          at = end;
        }
      }
      shown.text += lineUtf8(texts_, at, line.end);
      lines_.push_back(std::move(shown));
      if (line.start == range.last.start || line.next >= texts_.all().size()) break;
    }
    return lines_;
  }

  void forget() { made_ = false; }

 private:
  const Texts& texts_;
  const PoemIndex& poems_;
  bool made_ = false;
  std::size_t poem_ = 0;
  std::uint64_t asked_ = 0;
  bool marked_ = false;
  std::vector<PoemLine> lines_;
};

}  // namespace

std::string_view chosenText(const Texts& texts, const PoemIndex& poems, std::size_t poem) {
  const LineRange range = poems.lines(texts, poem);
  std::size_t end = range.first.next;
  for (Line line = range.first;; line = lineFrom(texts, line.next)) {
    if (line.end > line.start) end = line.next;
    if (line.start == range.last.start || line.next >= texts.all().size()) break;
  }
  return texts.all().substr(range.first.start, end - range.first.start);
}

Left browse(const Texts& texts, const PoemIndex& poems, Terminal& terminal, const Browsing& how) {
  const Rarity rarity = rarityOf(texts.all());
  State state;
  state.mode = how.mode;
  Searcher searcher(texts, rarity, poems, [&terminal] { terminal.wake(); });
  std::string entry;
  std::uint64_t asked = searcher.look(entry, searchIn(state.mode, how, poems));
  // What marks the hits in the shown poem: the matcher of the entry being looked for, made on
  // this thread when a poem is first shown for it.
  std::unique_ptr<Matcher> marker;
  std::uint64_t markerFor = 0;
  PoemShown shown(texts, poems);
  TerminalSize size = terminal.size();
  Frame before;
  bool drawn = false;
  const std::vector<Listed> none;

  for (;;) {
    const std::shared_ptr<const Results> results = searcher.results();
    const bool current = results && results->entry == asked;
    const std::vector<Listed>& list = results ? results->poems : none;
    if (current && results->done && shrunk(texts.file)) {
      Left left = leaving(2);
      left.shrunk = true;
      return left;
    }

    const Panes p = panes(size);
    // The poem's rows are known only once the selection is kept within the list: until then
    // its scroll is left as the keys put it, or each frame would show the poem from its top.
    Extent extent{.listed = list.size(),
                  .listHeight = static_cast<std::size_t>(std::max(p.listHeight, 1)),
                  .poemRows = std::numeric_limits<std::size_t>::max(),
                  .poemHeight = static_cast<std::size_t>(std::max(p.poemHeight, 1))};
    keep(state, extent);
    extent.poemRows = 0;
    View view;
    view.count = list.size();
    view.counting = !current || !results->done;
    view.row = [&](std::size_t k) {
      const Listed& listed = list[k];
      const Line title = lineFrom(texts, poems.start(listed.poem));
      ListRow row;
      row.title = lineUtf8(texts, title.start, title.end);
      row.hits = listed.hits;
      if (const auto heading = poems.headingAbove(title.start)) {
        const Line line = lineFrom(texts, *heading);
        row.heading = lineUtf8(texts, line.start, line.end);
      }
      return row;
    };
    if (current && results->done && list.empty()) {
      view.nothing = results->asks == Asks::kNoWord
                         ? std::string(kNeedsWord.substr(0, kNeedsWord.size() - 1))
                         : "没有找到“" + visible(entry) + "”。";
    }
    if (!list.empty() && p.poemHeight > 0) {
      if (current && markerFor != asked) {
        marker = entry.empty() ? nullptr
                               : matcherFor(texts, rarity, entry, searchIn(state.mode, how, poems));
        markerFor = asked;
      }
      view.poem = shown.lines(list[state.selected].poem, current ? marker.get() : nullptr, asked);
      extent.poemRows = wrap(view.poem, p.poemColumns).size();
      keep(state, extent);
    }
    const Frame frame = layout(state, view, size);
    if (!terminal.write(draw(frame, drawn ? &before : nullptr, how.color))) {
      Left left = leaving(2);
      left.unreadable = true;
      return left;
    }
    before = frame;
    drawn = true;

    // Every key that has come is answered before the entry is looked up again, so that a burst
    // of keys (a paste) starts one search, not one a key.
    bool search = false;
    for (int wait = -1;; wait = 0) {
      const Event event = terminal.next(wait);
      if (event.kind == Event::kTimeout) break;
      switch (event.kind) {
        case Event::kKey:
          switch (apply(state, event.key, extent)) {
            case Action::kSearch:
              search = true;
              break;
            case Action::kChoose: {
              // The list may have been of an earlier entry: what is chosen is what is shown.
              Left left = leaving(0);
              left.poem = list[state.selected].poem;
              return left;
            }
            case Action::kCancel:
              return leaving(1);
            case Action::kBreak:
              return leaving(130);
            case Action::kSuspend:
              terminal.suspend();
              drawn = false;
              break;
            case Action::kNone:
              break;
          }
          break;
        case Event::kResize:
          size = terminal.size();
          drawn = false;
          shown.forget();
          break;
        case Event::kInterrupt:
          return leaving(130);
        case Event::kTerminate:
          return leaving(143);
        case Event::kEnd:
        case Event::kFailed: {
          Left left = leaving(2);
          left.unreadable = true;
          return left;
        }
        case Event::kWake:
        case Event::kTimeout:
          break;
      }
      if (event.kind != Event::kKey) break;
    }
    if (search) {
      entry = entryUtf8(state.entry);
      asked = searcher.look(entry, searchIn(state.mode, how, poems));
      marker.reset();
    }
  }
}

}  // namespace tessivar
