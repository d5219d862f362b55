#include "browse/reader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/draw.h"
#include "browse/edit.h"
#include "browse/layout.h"
#include "browse/results.h"
#include "dialogue/blocks.h"
#include "dialogue/lacking.h"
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

constexpr std::uint32_t kNoPoem = 0xFFFFFFFF;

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

Left failing(Failed failed) {
  Left left = leaving(2);
  left.failed = failed;
  return left;
}

// A poem as the poem's pane shows it: its lines as UTF-8 with their marks, and their rows.
struct PoemOnScreen {
  std::vector<PoemLine> lines;
  std::vector<Wrapped> rows;
};

// The shown poem, made again only when the poem, the results that mark it or the pane's width
// change.
class PoemShown {
 public:
  PoemShown(const Texts& texts, const PoemIndex& poems) : texts_(texts), poems_(poems) {}

  const PoemOnScreen& of(std::size_t poem, const Matcher* marker, std::uint64_t entry,
                         int columns) {
    if (made_ && poem == poem_ && entry == entry_ && marker == marker_) {
      if (columns != columns_) shown_.rows = wrap(shown_.lines, columns);
      columns_ = columns;
      return shown_;
    }
    made_ = true;
    poem_ = poem;
    entry_ = entry;
    marker_ = marker;
    columns_ = columns;
    shown_.lines.clear();
    const LineRange range = poems_.lines(texts_, poem);
    for (Line line = range.first; shown_.lines.size() < kMostPoemLines;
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
      shown_.lines.push_back(std::move(shown));
      if (line.start == range.last.start || line.next >= texts_.all().size()) break;
    }
    shown_.rows = wrap(shown_.lines, columns);
    return shown_;
  }

 private:
  const Texts& texts_;
  const PoemIndex& poems_;
  bool made_ = false;
  std::size_t poem_ = 0;
  std::uint64_t entry_ = 0;
  const Matcher* marker_ = nullptr;
  int columns_ = 0;
  PoemOnScreen shown_;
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
  std::optional<Searcher> started;
  startWithoutSignals(
      [&] { started.emplace(texts, rarity, poems, [&terminal] { terminal.wake(); }); });
  Searcher& searcher = *started;
  std::string entry;
  std::uint64_t asked = searcher.look(entry, searchIn(state.mode, how, poems));
  PoemShown shown(texts, poems);
  TerminalSize size = terminal.size();
  Frame before;
  bool drawn = false;
  std::shared_ptr<const Results> lastShown;  // the results the last screen showed
  std::uint64_t followedEntry = 0;           // their entry
  std::uint32_t followed = kNoPoem;          // the poem selected on it
  // Enter came before the list of the entry typed was known: it chooses the selected poem of
  // that list once it is (nothing, if it is empty).
  bool choosing = false;

  for (;;) {
    const std::shared_ptr<const Results> results = searcher.results();
    const bool current = results->entry == asked;
    const std::vector<Listed>& list = results->poems;
    if (current && results->done && shrunk(texts.file)) return failing(Failed::kShrunk);

    // A poem the reader has moved to stays selected while the list of its entry fills in and
    // reorders (under fuzzy search better hits come in above it); the first row, untouched,
    // stays the best.
    if (state.selected > 0 && results != lastShown && results->entry == followedEntry &&
        followed != kNoPoem &&
        (state.selected >= list.size() || list[state.selected].poem != followed)) {
      for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k].poem == followed) state.selected = k;
    }
    if (choosing && current && (results->done || !list.empty())) {
      if (list.empty()) {
        choosing = false;
      } else {
        Left left = leaving(0);
        left.poem = list[std::min(state.selected, list.size() - 1)].poem;
        return left;
      }
    }

    const Panes p = panes(size);
    Extent extent{.listed = list.size(),
                  .listHeight = static_cast<std::size_t>(std::max(p.listHeight, 1)),
                  .poemHeight = static_cast<std::size_t>(std::max(p.poemHeight, 1))};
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
      // An entry that asks for nothing lists every titled poem: none means the file has none.
      if (lacks(results->asks)) {
        view.nothing = lacking(entry);
      } else {
        view.nothing = results->asks == Asks::kNothing ? "诗集里没有诗题（含“【”的行）。"
                                                       : "没有找到“" + visible(entry) + "”。";
      }
    }
    // The poem shown, and how far it scrolls, are known before the state is held within them.
    if (!list.empty()) {
      state.selected = std::min(state.selected, list.size() - 1);
      // The hits are marked once the search is done, by the matcher that found them.
      const Matcher* marker = current && results->done ? results->marker.get() : nullptr;
      const PoemOnScreen& poem =
          shown.of(list[state.selected].poem, marker, results->entry, std::max(p.poemColumns, 1));
      view.poem = &poem.lines;
      view.rows = &poem.rows;
      extent.poemRows = poem.rows.size();
      // A poem chosen opens at its first hit once the hits are known, unless the reader has
      // scrolled it meanwhile.
      if (marker && !state.poemPlaced) {
        state.poemTop = openingTop(poem.lines, poem.rows, extent.poemHeight);
        state.poemPlaced = true;
      }
    }
    keep(state, extent);
    lastShown = results;
    followedEntry = results->entry;
    followed = state.selected < list.size() ? list[state.selected].poem : kNoPoem;
    const Frame frame = layout(state, view, size);
    if (!terminal.write(draw(frame, drawn ? &before : nullptr, how.color)))
      return failing(Failed::kUnwritable);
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
          // Enter after an entry that is still being looked up chooses from its list, not from
          // the one on the screen, which is an earlier entry's.
          if (event.key.kind == Key::kEnter && (search || !current)) {
            choosing = true;
            break;
          }
          switch (apply(state, event.key, extent)) {
            case Action::kSearch:
              search = true;
              choosing = false;
              break;
            case Action::kChoose: {
              Left left = leaving(0);
              left.poem = list[state.selected].poem;
              return left;
            }
            case Action::kCancel:
              return leaving(1);
            case Action::kBreak:
              return leaving(130);
            case Action::kSuspend:
              terminal.suspend(Terminal::Stop::kJob);
              drawn = false;
              break;
            case Action::kNone:
              break;
          }
          break;
        case Event::kResize:
          size = terminal.size();
          drawn = false;
          break;
        case Event::kInterrupt:
          return leaving(130);
        case Event::kTerminate:
          return leaving(143);
        case Event::kEnd:
        case Event::kFailed:
          return failing(Failed::kUnreadable);
        case Event::kWake:
        case Event::kTimeout:
          break;
      }
      if (event.kind != Event::kKey) break;
    }
    if (search) {
      entry = entryUtf8(state.entry);
      asked = searcher.look(entry, searchIn(state.mode, how, poems));
    }
  }
}

}  // namespace tessivar
