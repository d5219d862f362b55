#include "browse/layout.h"

#include <algorithm>

#include "text/utf8.h"
#include "text/width.h"

namespace tessivar {
namespace {

// How a character is drawn: as itself, as a space (tabs, controls, bytes that were no text), or
// not at all (no width).
int drawnColumns(char32_t c, bool& asSpace) {
  asSpace = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFD;
  if (asSpace) return 1;
  return columns(c);
}

// Builds one row of `width` columns, piece by piece, cutting what does not fit.
class RowBuilder {
 public:
  explicit RowBuilder(int width) : width_(std::max(width, 0)) {}

  int used() const { return used_; }
  int left() const { return width_ - used_; }

  // Appends as much of `utf8` as fits in `most` more columns (and the row); returns the columns
  // it took. A wide character that would not fit whole is left out, as is all after it.
  int add(std::string_view utf8, Style style, int most = 1 << 30) {
    const int limit = std::min(left(), most);
    int taken = 0;
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
      const std::size_t from = at;
      bool asSpace = false;
      const int w = drawnColumns(utf8Next(utf8, at), asSpace);
      if (w == 0) continue;
      if (taken + w > limit) break;
      taken += w;
      if (asSpace)
        out += ' ';
      else
        out.append(utf8.substr(from, at - from));
    }
    put(std::move(out), style, taken);
    return taken;
  }

  // Spaces up to `columns` columns from the row's start (the row's end at most).
  void padTo(int columns, Style style) {
    columns = std::min(columns, width_);
    if (columns > used_)
      put(std::string(static_cast<std::size_t>(columns - used_), ' '), style, columns - used_);
  }

  Row done(Style style = Style::kPlain) {
    padTo(width_, style);
    return std::move(row_);
  }

 private:
  void put(std::string text, Style style, int columns) {
    if (text.empty()) return;
    used_ += columns;
    if (!row_.styled.empty() && row_.styled.back().style == style)
      row_.styled.back().text += text;
    else
      row_.styled.push_back({style, std::move(text)});
  }

  int width_;
  int used_ = 0;
  Row row_;
};

// Columns of `utf8` as add() draws it.
int columnsOf(std::string_view utf8) {
  int total = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    bool asSpace = false;
    total += drawnColumns(utf8Next(utf8, at), asSpace);
  }
  return total;
}

// The top line: the entry, scrolled so that the cursor shows, then the mode and the count.
Row topLine(const State& state, const View& view, int width, int& cursorColumn) {
  constexpr std::string_view kPrompt = "查找：";
  std::string right = std::string("  ") + modeName(state.mode) + "  共 " +
                      std::to_string(view.count) + " 首" + (view.counting ? "…" : " ");
  const int promptColumns = columnsOf(kPrompt);
  int rightColumns = columnsOf(right);
  // On a narrow screen the entry comes first, then the count.
  if (width - promptColumns - rightColumns < 8) {
    right.clear();
    rightColumns = 0;
  }
  const int room = std::max(width - promptColumns - rightColumns, 1);
  // The entry's characters and their columns; the first shown is the first after which the
  // cursor still fits.
  std::vector<int> widths;
  for (char32_t c : state.entry) {
    bool asSpace = false;
    widths.push_back(drawnColumns(c, asSpace));
  }
  const std::size_t cursor = std::min(state.cursor, state.entry.size());
  int before = 0;
  for (std::size_t k = 0; k < cursor; ++k) before += widths[k];
  std::size_t first = 0;
  while (first < cursor && before >= room) before -= widths[first++];
  RowBuilder row(width);
  row.add(kPrompt, Style::kPlain);
  cursorColumn = std::min(row.used() + before, std::max(width - 1, 0));
  std::string shown;
  for (std::size_t k = first; k < state.entry.size(); ++k) shown += utf8Of(state.entry[k]);
  row.add(shown, Style::kPlain, room);
  row.padTo(width - rightColumns, Style::kPlain);
  row.add(right, Style::kPlain);
  return row.done();
}

Row listRow(const ListRow& listed, bool chosen, int width) {
  const Style style = chosen ? Style::kChosen : Style::kPlain;
  std::string hits;
  if (listed.hits > 0) hits = ' ' + std::to_string(listed.hits);
  const int hitsColumns = static_cast<int>(hits.size());
  RowBuilder row(width);
  row.add(chosen ? "> " : "  ", style);
  const int room = std::max(width - row.used() - hitsColumns, 0);
  const int titleColumns = row.add(listed.title, style, room);
  if (!listed.heading.empty() && titleColumns + 2 < room) {
    row.add("  ", style);
    row.add(listed.heading, chosen ? style : Style::kFaint, room - titleColumns - 2);
  }
  row.padTo(width - hitsColumns, style);
  row.add(hits, style);
  return row.done(style);
}

// The poem's row `wrapped`, with the marks of its line that fall inside it.
Row poemRow(const PoemLine& line, const Wrapped& wrapped, int width) {
  RowBuilder row(width);
  std::size_t at = wrapped.start;
  for (const Span& mark : line.marks) {
    if (mark.end <= at) continue;
    if (mark.start >= wrapped.end) break;
    const std::size_t start = std::max(mark.start, at);
    const std::size_t end = std::min(mark.end, wrapped.end);
    row.add(std::string_view(line.text).substr(at, start - at), Style::kPlain);
    row.add(std::string_view(line.text).substr(start, end - start), Style::kHit);
    at = end;
  }
  if (at < wrapped.end)
    row.add(std::string_view(line.text).substr(at, wrapped.end - at), Style::kPlain);
  return row.done();
}

// Appends `right` (as wide as `columns`) to `left`.
void join(Row& left, Row right) {
  for (Styled& piece : right.styled) {
    if (!left.styled.empty() && left.styled.back().style == piece.style)
      left.styled.back().text += piece.text;
    else
      left.styled.push_back(std::move(piece));
  }
}

}  // namespace

Panes panes(TerminalSize size) {
  const int columns = std::max(size.columns, 1);
  const int middle = std::max(size.rows, 1) - 2;
  Panes p;
  if (middle <= 0) return p;
  if (columns >= 100) {
    p.sideBySide = true;
    p.listHeight = p.poemHeight = middle;
    p.listColumns = columns * 2 / 5;
    p.poemColumn = p.listColumns + 1;
    p.poemColumns = columns - p.poemColumn;
    return p;
  }
  p.listColumns = p.poemColumns = columns;
  if (middle < 3) {
    p.listHeight = middle;
    return p;
  }
  p.listHeight = (middle - 1) / 2;
  p.poemRow = 1 + p.listHeight + 1;
  p.poemHeight = middle - 1 - p.listHeight;
  return p;
}

std::vector<Wrapped> wrap(const std::vector<PoemLine>& lines, int columns) {
  columns = std::max(columns, 2);
  std::vector<Wrapped> rows;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view text = lines[k].text;
    std::size_t start = 0;
    int used = 0;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t from = at;
      bool asSpace = false;
      const int w = drawnColumns(utf8Next(text, at), asSpace);
      if (used + w > columns) {
        rows.push_back({k, start, from});
        start = from;
        used = 0;
      }
      used += w;
    }
    rows.push_back({k, start, text.size()});
  }
  return rows;
}

std::size_t openingTop(const std::vector<PoemLine>& lines, const std::vector<Wrapped>& rows,
                       std::size_t height) {
  // Enough of what comes before the hit to read it in its place.
  constexpr std::size_t kAbove = 3;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Wrapped& row = rows[k];
    for (const Span& mark : lines[row.line].marks) {
      if (mark.start < row.start || mark.start >= row.end) continue;
      if (k < height) return 0;
      return k - std::min(kAbove, height > 0 ? height - 1 : 0);
    }
  }
  return 0;
}

Frame layout(const State& state, const View& view, TerminalSize size) {
  size.columns = std::max(size.columns, 1);
  size.rows = std::max(size.rows, 1);
  const int width = size.columns;
  const Panes p = panes(size);
  Frame frame;
  frame.rows.reserve(static_cast<std::size_t>(size.rows));
  frame.rows.push_back(topLine(state, view, width, frame.cursorColumn));

  std::vector<Row> list;
  // What is said of an empty list wraps: it may tell how to write the entry.
  const std::vector<PoemLine> said = {{view.count == 0 ? view.nothing : std::string(), {}}};
  const std::vector<Wrapped> saidRows =
      said[0].text.empty() ? std::vector<Wrapped>() : wrap(said, p.listColumns - 2);
  for (int k = 0; k < p.listHeight; ++k) {
    const std::size_t index = state.listTop + static_cast<std::size_t>(k);
    if (index < view.count) {
      list.push_back(listRow(view.row(index), index == state.selected, p.listColumns));
    } else if (static_cast<std::size_t>(k) < saidRows.size()) {
      const Wrapped& part = saidRows[static_cast<std::size_t>(k)];
      RowBuilder row(p.listColumns);
      row.add("  " + said[0].text.substr(part.start, part.end - part.start), Style::kPlain);
      list.push_back(row.done());
    } else {
      list.push_back(RowBuilder(p.listColumns).done());
    }
  }
  std::vector<Row> poem;
  static const std::vector<PoemLine> kNoLines;
  const std::vector<PoemLine>& lines = view.poem ? *view.poem : kNoLines;
  std::vector<Wrapped> ours;
  if (!view.rows) ours = wrap(lines, p.poemColumns);
  const std::vector<Wrapped>& wrapped = view.rows ? *view.rows : ours;
  for (int k = 0; k < p.poemHeight; ++k) {
    const std::size_t index = state.poemTop + static_cast<std::size_t>(k);
    poem.push_back(index < wrapped.size()
                       ? poemRow(lines[wrapped[index].line], wrapped[index], p.poemColumns)
                       : RowBuilder(p.poemColumns).done());
  }

  if (p.sideBySide) {
    for (int k = 0; k < p.listHeight; ++k) {
      Row row = std::move(list[static_cast<std::size_t>(k)]);
      join(row, Row{{{Style::kFaint, "│"}}});
      join(row, std::move(poem[static_cast<std::size_t>(k)]));
      frame.rows.push_back(std::move(row));
    }
  } else {
    for (Row& row : list) frame.rows.push_back(std::move(row));
    if (p.poemHeight > 0) {
      std::string rule;
      for (int k = 0; k < width; ++k) rule += "─";
      frame.rows.push_back(Row{{{Style::kFaint, rule}}});
      for (Row& row : poem) frame.rows.push_back(std::move(row));
    }
  }
  if (size.rows >= 2) {
    RowBuilder help(width);
    help.add(state.focus == Focus::kList
                 ? "↑↓ 选择  PgUp/PgDn 翻页  Tab 看诗  Ctrl-T 模式  Enter 输出  Esc 退出"
                 : "↑↓ 滚动  PgUp/PgDn 翻页  Tab 回列表  Ctrl-T 模式  Enter 输出  Esc 退出",
             Style::kFaint);
    frame.rows.push_back(help.done(Style::kFaint));
  }
  frame.rows.resize(static_cast<std::size_t>(size.rows));
  return frame;
}

}  // namespace tessivar
