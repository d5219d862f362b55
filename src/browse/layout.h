// The reader's screen as a pure function: state, what was found and the terminal's size in, rows
// of styled text out, each exactly as wide as the terminal. draw.h puts them on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browse/state.h"
#include "platform/terminal.h"
#include "text/span.h"

namespace tessivar {

// How a stretch of the screen is drawn.
enum class Style : std::uint8_t {
  kPlain,
  kChosen,  // the selected row of the list: reverse video
  kHit,     // found text in the poem: in colour, or bold without colours
  kFaint,   // the section heading of a row, the help line: dim, where colours are shown
};

// Text (UTF-8, one column a character or two for wide ones, no control characters) in a style.
struct Styled {
  Style style;
  std::string text;
  bool operator==(const Styled&) const = default;
};

// One row of the screen, exactly as many columns as the screen is wide.
struct Row {
  std::vector<Styled> styled;
  bool operator==(const Row&) const = default;
};

// The whole screen, and where the cursor stands (in the entry, on the top line).
struct Frame {
  std::vector<Row> rows;
  int cursorRow = 0;
  int cursorColumn = 0;
};

// Where the panes are on a screen of `size`: the top line is row 0 and the help line the last;
// between them, at 100 columns or more, the list takes the left two fifths, then a column of │,
// then the poem; narrower, the list takes the upper half, then a row of ─, then the poem, or,
// on a screen of fewer than 5 rows, the list alone.
struct Panes {
  bool sideBySide = false;
  int listRow = 1, listHeight = 0, listColumns = 0;
  int poemRow = 1, poemColumn = 0, poemHeight = 0, poemColumns = 0;
};
Panes panes(TerminalSize size);

// A row of the list: the poem's title line as stored (its first line, for a poem without a
// title), the section heading above it (empty when there is none), and its hits (0: not shown).
struct ListRow {
  std::string title;  // UTF-8
  std::string heading;
  std::uint32_t hits = 0;
};

// A line of the shown poem: its text (UTF-8) and what is marked in it (bytes of `text`, left to
// right, not overlapping, on character boundaries).
struct PoemLine {
  std::string text;
  std::vector<Span> marks;
};

// The poem's lines cut into rows of at most `columns` columns (at least one row a line, an empty
// line one empty row; a wide character never split): bytes [start, end) of lines[line].text.
struct Wrapped {
  std::size_t line;
  std::size_t start;
  std::size_t end;
};
std::vector<Wrapped> wrap(const std::vector<PoemLine>& lines, int columns);

// Where a poem of `rows` (wrap() of `lines`) opens in a pane `height` rows high: at its top when
// the row where its first mark starts is on its first screenful (or it has no marks), else with
// three rows above that row (fewer where the pane holds no more than them and the hit), so that
// the hit is seen in its place. Not kept within the last screenful: keep() (edit.h) does that.
std::size_t openingTop(const std::vector<PoemLine>& lines, const std::vector<Wrapped>& rows,
                       std::size_t height);

// What the screen shows besides the state.
struct View {
  std::size_t count = 0;  // poems found so far: the list's rows
  bool counting = false;  // more may come: the count is marked as running
  // The list's row `k` (< count); called only for the rows on the screen.
  std::function<ListRow(std::size_t)> row;
  // The selected poem's lines (nullptr or empty when none is shown), and the rows wrap() cuts
  // them into for the poem's pane (nullptr: layout() wraps them itself); both outlive the call.
  const std::vector<PoemLine>* poem = nullptr;
  const std::vector<Wrapped>* rows = nullptr;
  std::string nothing;  // shown in the list's pane when it is empty (UTF-8), or ""
};

// The screen: on the top line 查找： and the entry (scrolled so that the cursor shows), and at
// its right end the mode and 共 N 首 (with … while counting), unless that would leave the entry
// fewer than 8 columns; the list's rows from
// state.listTop, each "> " (the selected one, in kChosen) or two spaces, then the title line, two
// spaces and the heading (kFaint), cut to leave the hits at the right; the poem's wrapped rows
// from state.poemTop, with its marks in kHit; the help line (kFaint). Tabs and control
// characters show as spaces, characters of no width not at all. Every row is exactly
// size.columns wide; there are exactly size.rows rows (sizes below 1 taken as 1).
Frame layout(const State& state, const View& view, TerminalSize size);

}  // namespace tessivar
