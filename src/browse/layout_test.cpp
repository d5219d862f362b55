#include "browse/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8.h"
#include "text/width.h"

namespace tessivar {
namespace {

int columnsOf(const Row& row) {
  int total = 0;
  for (const Styled& piece : row.styled)
    for (std::size_t at = 0; at < piece.text.size();) total += columns(utf8Next(piece.text, at));
  return total;
}

std::string textOf(const Row& row) {
  std::string text;
  for (const Styled& piece : row.styled) text += piece.text;
  return text;
}

// A view of `rows` poems, all with the same title and heading, and a poem of `lines` lines (held
// in `poem`, which the view points to).
View viewOf(std::size_t rows, const std::string& title, std::size_t lines,
            const std::string& line = "床前明月光，疑是地上霜。") {
  static std::vector<PoemLine> poem;
  poem.clear();
  View view;
  view.poem = &poem;
  view.count = rows;
  view.row = [title](std::size_t k) {
    return ListRow{title, "第一卷　五言绝句", static_cast<std::uint32_t>(k + 1)};
  };
  for (std::size_t k = 0; k < lines; ++k) poem.push_back({line, {}});
  return view;
}

// Every row is exactly as wide as the screen, whatever the size and however wide the text.
TEST(LayoutTest, RowsFillTheScreenExactly) {
  const std::vector<TerminalSize> sizes = {{80, 24}, {120, 40}, {100, 30}, {99, 30}, {81, 5},
                                           {10, 3},  {1, 1},    {2, 2},    {3, 4},   {0, 0}};
  const std::vector<std::string> titles = {
      "【静夜思】李白", std::string(300, 'x'), "【" + std::string(60, ' ') + "】",
      "a【长恨歌】白居易\t□\x01", "【" + std::string("汉") + "】"};
  for (const TerminalSize size : sizes) {
    for (const std::string& title : titles) {
      State state;
      state.entry = U"明月床前明月光疑是地上霜举头望明月低头思故乡明月";
      state.cursor = 3;
      const Frame frame = layout(state, viewOf(50, title, 40, title), size);
      ASSERT_EQ(frame.rows.size(), static_cast<std::size_t>(std::max(size.rows, 1)));
      for (const Row& row : frame.rows)
        EXPECT_EQ(columnsOf(row), std::max(size.columns, 1))
            << size.columns << "x" << size.rows << " " << title << ": " << textOf(row);
      EXPECT_LT(frame.cursorColumn, std::max(size.columns, 1));
    }
  }
}

// A wide character that would cross the edge of a pane is left out, a space in its place.
TEST(LayoutTest, AWideCharacterIsNeverSplit) {
  for (int width = 80; width < 84; ++width) {
    State state;
    const Frame frame = layout(
        state,
        viewOf(
            3,
            std::string("【") +
                "汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉" +
                "】",
            1),
        {width, 24});
    const std::string row = textOf(frame.rows[1]);
    EXPECT_EQ(columnsOf(frame.rows[1]), width);
    // The hits stay at the right end, the title cut before them.
    EXPECT_TRUE(row.ends_with(" 1")) << row;
  }
}

TEST(LayoutTest, TabsAndControlsAreSpacesAndAmbiguousIsOneColumn) {
  State state;
  View view = viewOf(1, "【甲】\t乙\x07丙□", 1, "\t□\x1b[31m");
  const Frame frame = layout(state, view, {120, 10});
  const std::string row = textOf(frame.rows[1]);
  EXPECT_NE(row.find("【甲】 乙 丙□"), std::string::npos) << row;
  EXPECT_EQ(row.find('\t'), std::string::npos);
  EXPECT_NE(row.find("│ □ [31m"), std::string::npos) << row;
}

TEST(LayoutTest, TopLineShowsModeCountAndCursor) {
  State state;
  state.entry = U"明月a";
  state.cursor = 2;
  state.mode = Mode::kLoose;
  View view = viewOf(12, "【静夜思】李白", 4);
  view.counting = true;
  Frame frame = layout(state, view, {80, 24});
  std::string top = textOf(frame.rows[0]);
  EXPECT_TRUE(top.starts_with("查找：明月a")) << top;
  EXPECT_TRUE(top.ends_with("宽松  共 12 首…")) << top;
  EXPECT_EQ(frame.cursorRow, 0);
  EXPECT_EQ(frame.cursorColumn, 6 + 4);
  view.counting = false;
  top = textOf(layout(state, view, {80, 24}).rows[0]);
  EXPECT_TRUE(top.ends_with("共 12 首 ")) << top;
}

// An entry wider than the top line scrolls so that the cursor stays on the screen.
TEST(LayoutTest, ALongEntryScrollsToTheCursor) {
  State state;
  state.entry = std::u32string(100, U'月');
  for (const std::size_t cursor : {std::size_t{0}, std::size_t{30}, std::size_t{100}}) {
    state.cursor = cursor;
    const Frame frame = layout(state, viewOf(0, "", 0), {80, 24});
    EXPECT_LT(frame.cursorColumn, 80 - 14) << cursor;  // left of the mode and count
    EXPECT_GE(frame.cursorColumn, 6) << cursor;
  }
  state.cursor = 0;
  EXPECT_EQ(layout(state, viewOf(0, "", 0), {80, 24}).cursorColumn, 6);
}

TEST(LayoutTest, PanesSideBySideFromAHundredColumns) {
  State state;
  const Frame wide = layout(state, viewOf(3, "【静夜思】李白", 3), {100, 30});
  EXPECT_NE(textOf(wide.rows[1]).find("│"), std::string::npos);
  const Panes p = panes({100, 30});
  EXPECT_TRUE(p.sideBySide);
  EXPECT_EQ(p.listColumns, 40);
  EXPECT_EQ(p.poemColumns, 59);

  const Frame narrow = layout(state, viewOf(3, "【静夜思】李白", 3), {99, 30});
  const Panes q = panes({99, 30});
  EXPECT_FALSE(q.sideBySide);
  EXPECT_EQ(q.listHeight + 1 + q.poemHeight, 28);
  EXPECT_TRUE(textOf(narrow.rows[static_cast<std::size_t>(q.poemRow - 1)]).starts_with("──"));
  EXPECT_EQ(textOf(narrow.rows[static_cast<std::size_t>(q.poemRow)]).substr(0, 15), "床前明月光");
}

TEST(LayoutTest, SelectedRowIsChosenAndHitsAreMarked) {
  State state;
  state.selected = 1;
  View view = viewOf(3, "【静夜思】李白", 1);
  // 明月 in 床前明月光: bytes 6 to 12.
  std::vector<PoemLine> lines = *view.poem;
  lines[0].marks = {{6, 12}};
  view.poem = &lines;
  const Frame frame = layout(state, view, {120, 10});
  EXPECT_TRUE(textOf(frame.rows[1]).starts_with("  【"));
  EXPECT_TRUE(textOf(frame.rows[2]).starts_with("> 【"));
  EXPECT_EQ(frame.rows[2].styled.front().style, Style::kChosen);
  bool marked = false;
  for (const Styled& piece : frame.rows[1].styled)
    if (piece.style == Style::kHit) marked = piece.text == "明月";
  EXPECT_TRUE(marked);
}

TEST(LayoutTest, NothingFoundIsSaid) {
  State state;
  View view;
  view.nothing = "没有找到“月亮”。";
  const Frame frame = layout(state, view, {80, 24});
  EXPECT_EQ(textOf(frame.rows[1]).find("没有找到“月亮”。"), 2u);
  // Longer, it wraps in the list's pane (half of 100 columns and more), past the first row.
  view.nothing = "“题:”后面要有诗题（“-静夜思”是不要的词）。不要这个诗题，请写 -题:静夜思。";
  const Frame wide = layout(state, view, {100, 24});
  EXPECT_EQ(textOf(wide.rows[1]).find("“题:”后面要有诗题"), 2u);
  EXPECT_NE(textOf(wide.rows[2]).find("-题:静夜思。"), std::string::npos);
}

// Long lines wrap at the pane's width without splitting a character; marks follow the wrap.
TEST(LayoutTest, PoemLinesWrap) {
  const std::vector<PoemLine> lines = {{"一二三四五六七", {}}, {"", {}}, {"ab一", {}}};
  const std::vector<Wrapped> rows = wrap(lines, 5);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].end - rows[0].start, 6u);  // 一二: four columns, 三 does not fit
  EXPECT_EQ(rows[3].line, 0u);                 // 七
  EXPECT_EQ(rows[4].line, 1u);                 // the empty line: one empty row
  EXPECT_EQ(rows[4].start, rows[4].end);
  EXPECT_EQ(rows[5].line, 2u);
  EXPECT_EQ(rows[5].end, 5u);  // ab一 fits in 4 columns
}

// A poem opens at its top when its first hit is on its first screenful, else with three rows
// above the row where that hit starts (fewer on a pane too short for them).
TEST(LayoutTest, APoemOpensAtItsFirstHit) {
  struct Case {
    const char* name;
    std::vector<std::size_t> marked;  // lines with a mark (bytes 3 to 6 of each)
    std::size_t height;
    std::size_t top;
  };
  const std::vector<Case> cases = {
      {"no hit", {}, 5, 0},
      {"the title", {0}, 5, 0},
      {"the last row of the first screenful", {4}, 5, 0},
      {"just below it", {5}, 5, 2},
      {"far below, the first of two", {30, 32}, 5, 29},  // line 30 is row 32
      {"a hit in view comes first", {2, 30}, 5, 0},
      {"a pane of two rows", {10}, 2, 9},
      {"a pane of one row", {10}, 1, 10},
      {"the wrapped line's third row", {20}, 5, 19},
  };
  for (const Case& c : cases) {
    std::vector<PoemLine> lines;
    for (int k = 0; k < 40; ++k) lines.push_back({"行" + std::to_string(100 + k), {}});
    // Line 20 is three rows of 10 columns: its mark at bytes 36 to 39, in the third.
    lines[20].text = "一二三四五六七八九十一二三四五";
    for (const std::size_t line : c.marked)
      lines[line].marks = {line == 20 ? Span{36, 39} : Span{3, 6}};
    const std::vector<Wrapped> rows = wrap(lines, 10);
    ASSERT_EQ(rows.size(), 42u);
    EXPECT_EQ(openingTop(lines, rows, c.height), c.top) << c.name;
  }
}

}  // namespace
}  // namespace tessivar
