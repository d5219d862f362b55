// The VT sequences of the reader's frames (browse/draw.h) as steps for the Windows console API,
// which draws without escape sequences in every console, wine's included. Platform-neutral, so
// that a unit test reads the steps; terminal_win32.cpp carries them out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// The SGR attributes in force, as draw() sets them.
struct ConsoleStyle {
  bool bold = false;     // 1
  bool dim = false;      // 2
  bool reverse = false;  // 7
  bool red = false;      // 31, until 39
  bool operator==(const ConsoleStyle&) const = default;
};

// One step of drawing.
struct ConsoleOp {
  enum Kind : std::uint8_t {
    kText,    // write `text` (UTF-8, no control characters) at the cursor, in the style in force
    kMove,    // put the cursor at `row`, `column` (from 0, at the window's top left)
    kClear,   // blank the whole window in the console's own attributes; the cursor stays
    kStyle,   // `style` is in force from here on
    kCursor,  // show the cursor (`visible`) or hide it
  };
  Kind kind = kText;
  std::string text;
  int row = 0;
  int column = 0;
  ConsoleStyle style;
  bool visible = true;
  bool operator==(const ConsoleOp&) const = default;
};

// The steps that draw `utf8`, given the style in force before it (`style`, left as the style in
// force after it). Only the sequences draw() writes are read: ESC[r;cH (ESC[H), ESC[2J, SGR 0, 1,
// 2, 7, 31, 39 and 49 (others in an SGR passed over), ESC[?25l and ESC[?25h; any other escape
// sequence, a sequence cut off at the end, and control characters are left out. A kStyle step
// comes only where the style changes; text between sequences comes as one kText step.
std::vector<ConsoleOp> consoleOps(std::string_view utf8, ConsoleStyle& style);

// Windows' character attribute bits (FOREGROUND_BLUE, ...), read by consoleAttributes().
namespace attr {
constexpr std::uint16_t kBlue = 0x1, kGreen = 0x2, kRed = 0x4, kBright = 0x8, kForeground = 0xF,
                        kBackground = 0xF0;
}  // namespace attr

// The console's attributes for `style`, from the console's own (`defaults`, whose colours are
// kept where the style leaves them): bold brightens the foreground; red is bright red; dim is
// the foreground without its brightness, or dark gray where it has none (on a background that
// is not dark gray already); reverse swaps foreground and background, after the rest, as a
// terminal does. Bits beyond the colours in `defaults` are dropped.
std::uint16_t consoleAttributes(ConsoleStyle style, std::uint16_t defaults);

}  // namespace tessivar
