/*
 * Checks the translation of terminal output at three levels. Hand-written sequences are compared
 * with expected steps, built by small helpers and printed by shown(); styles are compared with
 * attribute bits; and whole frames from draw() are carried out on Cells, a console in memory,
 * whose final contents are examined. The last level ties draw() and consoleOps() together: a
 * sequence that one writes and the other doesn't read shows up as wrong cells.
 */
#include "platform/console_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/draw.h"
#include "text/utf8.h"
#include "text/width.h"

namespace tessivar {
namespace {

// The base of the builders below: fields that a kind doesn't use keep their defaults.
ConsoleOp step(ConsoleOp::Kind kind) {
  ConsoleOp op;
  op.kind = kind;
  return op;
}
ConsoleOp text(std::string s) {
  ConsoleOp op = step(ConsoleOp::kText);
  op.text = std::move(s);
  return op;
}
ConsoleOp move(int row, int column) {
  ConsoleOp op = step(ConsoleOp::kMove);
  op.row = row;
  op.column = column;
  return op;
}
ConsoleOp clear() { return step(ConsoleOp::kClear); }
ConsoleOp style(ConsoleStyle s) {
  ConsoleOp op = step(ConsoleOp::kStyle);
  op.style = s;
  return op;
}
ConsoleOp cursor(bool visible) {
  ConsoleOp op = step(ConsoleOp::kCursor);
  op.visible = visible;
  return op;
}

// Prints just the fields that matter to each kind. A style is its letters in the order b, d, r, R,
// so bold and red is "style(bR) " and a plain one "style() ".
std::string shown(const std::vector<ConsoleOp>& ops) {
  std::string out;
  for (const ConsoleOp& op : ops) {
    switch (op.kind) {
      case ConsoleOp::kText:
        out += "text(" + op.text + ") ";
        break;
      case ConsoleOp::kMove:
        out += "move(" + std::to_string(op.row) + "," + std::to_string(op.column) + ") ";
        break;
      case ConsoleOp::kClear:
        out += "clear ";
        break;
      case ConsoleOp::kStyle:
        out += std::string("style(") + (op.style.bold ? "b" : "") + (op.style.dim ? "d" : "") +
               (op.style.reverse ? "r" : "") + (op.style.red ? "R" : "") + ") ";
        break;
      case ConsoleOp::kCursor:
        out += op.visible ? "show " : "hide ";
        break;
    }
  }
  return out;
}

// In the case of other sequences, ESC] loses only its two characters and the BEL is dropped as a
// control character, so "0;t" stays as text; ESC 7 vanishes whole. That gives "abc0;tde".
TEST(ConsoleOpsTest, SequencesAsSteps) {
  const ConsoleStyle bold{.bold = true}, dim{.dim = true}, reverse{.reverse = true},
      hit{.bold = true, .red = true};
  const struct {
    const char* name;
    std::string utf8;
    std::vector<ConsoleOp> ops;
  } cases[] = {
      {"a frame's start", "\x1b[?25l\x1b[0m\x1b[2J", {cursor(false), clear()}},
      {"positions from 1, row first",
       "\x1b[1;1Ha\x1b[30;110Hb\x1b[Hc\x1b[5Hd",
       {move(0, 0), text("a"), move(29, 109), text("b"), move(0, 0), text("c"), move(4, 0),
        text("d")}},
      {"text between sequences as one step, wide characters whole",
       "查找：明月  □\x1b[?25h",
       {text("查找：明月  □"), cursor(true)}},
      {"the styles draw() sets, each ended by 0m",
       "\x1b[7m> 静\x1b[0m \x1b[1;31m明月\x1b[0m\x1b[1m光\x1b[0m\x1b[2m卷\x1b[0m",
       {style(reverse), text("> 静"), style({}), text(" "), style(hit), text("明月"), style({}),
        style(bold), text("光"), style({}), style(dim), text("卷"), style({})}},
      {"39 ends the colour, 49 changes nothing, an empty SGR resets",
       "\x1b[1;31ma\x1b[39mb\x1b[49mc\x1b[md",
       {style(hit), text("a"), style(bold), text("bc"), style({}), text("d")}},
      {"a style set again is no step", "\x1b[0ma\x1b[0mb", {text("ab")}},
      {"other SGR parameters passed over", "\x1b[4;1;38mx", {style(bold), text("x")}},
      {"other sequences left out",
       "\x1b[?1049ha\x1b[Kb\x1b[1Jc\x1b]0;t\x07"
       "d\x1b"
       "7e",
       {text("abc0;tde")}},
      {"control characters left out",
       "a\tb\r\nc\x7f\xc2\x85"
       "d\xc2\xa0",
       {text("abcd\xc2\xa0")}},
      {"a sequence cut off at the end", "a\x1b[12;", {text("a")}},
      {"an ESC at the end", "a\x1b", {text("a")}},
  };
  for (const auto& c : cases) {
    // Each case starts from the plain style, which is why a leading ESC[0m gives no step.
    ConsoleStyle in;
    EXPECT_EQ(shown(consoleOps(c.utf8, in)), shown(c.ops)) << c.name;
  }
}

// The first write ends in reverse without resetting it. The second sets reverse again, which must
// give no step, and then resets, which must give one.
TEST(ConsoleOpsTest, StyleCarriedAcrossWrites) {
  ConsoleStyle style;
  consoleOps("\x1b[7mabc", style);
  EXPECT_EQ(style, ConsoleStyle{.reverse = true});
  EXPECT_EQ(shown(consoleOps("\x1b[7md\x1b[0m", style)), "text(d) style() ");
  EXPECT_EQ(style, ConsoleStyle{});
}

// The expected values have the background in the high four bits and the foreground in the low
// four: 0x17 in bold red keeps the background 1 and gets the foreground 0xC.
TEST(ConsoleOpsTest, Attributes) {
  const struct {
    ConsoleStyle style;
    std::uint16_t defaults;
    std::uint16_t attributes;
  } cases[] = {
      {{}, 0x07, 0x07},                           // gray on black, as found
      {{}, 0x1F | 0x8000, 0x1F},                  // bits beyond the colours dropped
      {{.reverse = true}, 0x07, 0x70},            // black on gray
      {{.reverse = true}, 0xF0, 0x0F},            // on a light console too
      {{.bold = true}, 0x07, 0x0F},               // bright white: bold without colour
      {{.bold = true, .red = true}, 0x07, 0x0C},  // bright red, the background kept
      {{.bold = true, .red = true}, 0x17, 0x1C},  //
      {{.red = true}, 0xF0, 0xFC},                //
      {{.dim = true}, 0x0F, 0x07},                // bright white dimmed: gray
      {{.dim = true}, 0x07, 0x08},                // gray dimmed: dark gray
      {{.dim = true}, 0x87, 0x87},                // but not on dark gray
      {{.reverse = true}, 0x1E, 0xE1},            //
  };
  // The message shows the defaults in hex and then the style as four digits, in the order bold,
  // dim, reverse, red.
  for (const auto& c : cases)
    EXPECT_EQ(consoleAttributes(c.style, c.defaults), c.attributes)
        << std::hex << c.defaults << " " << c.style.bold << c.style.dim << c.style.reverse
        << c.style.red;
}

// A console of cells that the steps are carried out on, a wide character taking two, as the
// console does: what the reader's screen shows there.
struct Cells {
  std::vector<std::u32string> rows;
  std::vector<std::string> styles;  // a letter a cell: p plain, r reverse, h hit, d dim
  int row = 0, column = 0;
  ConsoleStyle style;

  // Cells start as '?', in text and in style, so a cell that nothing was drawn on can be told from
  // a blank one.
  Cells(int columns, int height)
      : rows(height, std::u32string(columns, U'?')), styles(height, std::string(columns, '?')) {}

  // The position and style are members, so they last from one call to the next as on a real
  // console. kCursor steps are passed over, since no cell depends on them.
  void apply(const std::vector<ConsoleOp>& ops) {
    for (const ConsoleOp& op : ops) {
      if (op.kind == ConsoleOp::kMove) {
        row = op.row;
        column = op.column;
      } else if (op.kind == ConsoleOp::kClear) {
        // Blanks the cells in the plain style whatever style is in force, and leaves the position
        // alone, as kClear promises.
        for (auto& r : rows) r.assign(r.size(), U' ');
        for (auto& s : styles) s.assign(s.size(), 'p');
      } else if (op.kind == ConsoleOp::kStyle) {
        style = op.style;
      } else if (op.kind == ConsoleOp::kText) {
        for (std::size_t at = 0; at < op.text.size();) {
          const char32_t c = utf8Next(op.text, at);
          for (int k = 0; k < columns(c); ++k, ++column) {
            // Stops before a write past the row's end. ASSERT_LT returns from the function it is
            // in, so apply() must return void, and the test itself goes on.
            ASSERT_LT(column, static_cast<int>(rows[row].size())) << "row " << row;
            // A wide character stands in its first cell and '>' marks the second, so both columns
            // are taken.
            rows[row][column] = k == 0 ? c : U'>';
            // One letter a cell, so the first match wins: a reversed cell is 'r' even if it is red
            // or dim as well.
            styles[row][column] = style.reverse ? 'r' : style.red ? 'h' : style.dim ? 'd' : 'p';
          }
        }
      }
    }
  }
};

// Draws two frames that differ only in the top row. 查找： takes columns 0 to 5, so 月 stands at
// column 6 in the first frame, and in the second 明 takes that place and 月 moves to column 8.
TEST(ConsoleOpsTest, FramesOnACellConsole) {
  const auto frame = [](std::string top, std::string chosen) {
    Frame f;
    f.rows.push_back({{{Style::kPlain, top}}});
    f.rows.push_back({{{Style::kChosen, chosen}, {Style::kHit, "明"}}});
    f.rows.push_back({{{Style::kFaint, "第一卷    "}}});
    f.cursorRow = 0;
    f.cursorColumn = 6;
    return f;
  };
  std::string chosen = "> 【静】";
  Cells cells(10, 3);
  ConsoleStyle style;
  const Frame first = frame("查找：月  ", chosen);
  cells.apply(consoleOps(draw(first, nullptr, true), style));
  const Frame second = frame("查找：明月", chosen);
  // Drawn against the first frame on the same cells and with the same style, so whatever draw()
  // doesn't repeat must still stand from before.
  cells.apply(consoleOps(draw(second, &first, true), style));
  EXPECT_EQ(utf8Of(cells.rows[0][0]) + utf8Of(cells.rows[0][6]) + utf8Of(cells.rows[0][8]),
            "查明月");
  // "> 【静】" fills 2 + 6 = 8 reversed cells and 明 two hit cells, which makes up the width of 10.
  EXPECT_EQ(cells.styles[1], "rrrrrrrrhh");
  EXPECT_EQ(cells.styles[2], "dddddddddd");
  // The position must end where the frame puts its cursor, not after the last text drawn.
  EXPECT_EQ(cells.row, 0);
  EXPECT_EQ(cells.column, 6);
  EXPECT_EQ(style, ConsoleStyle{});
}

}  // namespace
}  // namespace tessivar
