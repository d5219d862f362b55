/*
 * Translates terminal output into a list of drawing steps, and a style into console attribute
 * bits. consoleOps() walks the bytes once, gathering plain text until a step has to be emitted;
 * sequenceAt() parses what follows ESC[ and moves the shared position on, and styled() applies SGR
 * parameters. The caller's style is both input and output, so successive writes must pass the same
 * object in order. consoleAttributes() stands apart and works from a style and the console's
 * default bits alone.
 */
#include "platform/console_ops.h"

#include <algorithm>

namespace tessivar {
namespace {

constexpr char kEsc = '\x1b';
// Beyond any console's size: a number no larger keeps the arithmetic in range.
constexpr int kMostParameter = 9999;

// `final` stays 0 when no final byte was found, and then matches none of the sequences that
// consoleOps() acts on.
struct Sequence {
  bool privateMarker = false;   // '?' after the '['
  std::vector<int> parameters;  // -1 where one is left empty
  char final = 0;
};

// The control sequence whose parameters start at `at` (just past ESC[), or one with final 0
// when it is cut off; `at` is left past it.
Sequence sequenceAt(std::string_view utf8, std::size_t& at) {
  Sequence sequence;
  if (at < utf8.size() && utf8[at] == '?') {
    sequence.privateMarker = true;
    ++at;
  }
  // -1 tells an empty parameter from a typed 0; the max() below lifts it to 0 at the first digit.
  int parameter = -1;
  for (; at < utf8.size(); ++at) {
    const char c = utf8[at];
    if (c >= '0' && c <= '9') {
      // Capped at each digit, so the largest value computed is 9999 * 10 + 9 = 99999, however many
      // digits come.
      parameter = std::min(std::max(parameter, 0) * 10 + (c - '0'), kMostParameter);
    } else if (c == ';') {
      sequence.parameters.push_back(parameter);
      parameter = -1;
    } else if (c >= 0x40 && c <= 0x7e) {
      // The last parameter has no ';' after it and is stored here, so ESC[H and ESC[m yield a list
      // of one -1, not an empty list.
      sequence.parameters.push_back(parameter);
      sequence.final = c;
      ++at;
      return sequence;
    } else if (c < 0x20 || c > 0x3f) {
      // Not a control sequence after all: what follows is read anew.
      return sequence;
    }
  }
  return sequence;
}

ConsoleOp op(ConsoleOp::Kind kind) {
  ConsoleOp op;
  op.kind = kind;
  return op;
}

// Missing, empty and 0 parameters all give `otherwise`, so the positions computed from it don't go
// below 0.
int parameterOr(const Sequence& sequence, std::size_t k, int otherwise) {
  return k < sequence.parameters.size() && sequence.parameters[k] > 0 ? sequence.parameters[k]
                                                                      : otherwise;
}

// Parameters apply from left to right, each to the result of the one before: 1;31 gives bold and
// red, while 1;0 ends plain.
ConsoleStyle styled(ConsoleStyle style, const Sequence& sequence) {
  for (const int parameter : sequence.parameters) {
    switch (parameter) {
      case -1:
      case 0:
        style = {};
        break;
      case 1:
        style.bold = true;
        break;
      case 2:
        style.dim = true;
        break;
      case 7:
        style.reverse = true;
        break;
      case 31:
        style.red = true;
        break;
      case 39:
        style.red = false;
        break;
      default:  // 49 among them: no style here changes the background
        break;
    }
  }
  return style;
}

}  // namespace

std::vector<ConsoleOp> consoleOps(std::string_view utf8, ConsoleStyle& style) {
  std::vector<ConsoleOp> ops;
  std::string text;
  // Pending text goes out before the step, since it was written under the earlier position and
  // style.
  const auto push = [&](ConsoleOp step) {
    if (!text.empty()) {
      ops.push_back(op(ConsoleOp::kText));
      ops.back().text = std::move(text);
      // A moved-from string has no specified content, so it is emptied before more text is
      // gathered.
      text.clear();
    }
    ops.push_back(std::move(step));
  };
  for (std::size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte == kEsc) {
      if (at + 1 >= utf8.size()) break;
      // Before a byte of 0x80 or more only the ESC is skipped, so that a multi-byte character
      // after it stays whole.
      if (utf8[at + 1] != '[') {
        // Another kind of escape: ESC and the character that names it are left out.
        at += static_cast<unsigned char>(utf8[at + 1]) < 0x80 ? 2 : 1;
        continue;
      }
      at += 2;
      const Sequence sequence = sequenceAt(utf8, at);
      if (sequence.privateMarker) {
        if (sequence.parameters == std::vector<int>{25} &&
            (sequence.final == 'h' || sequence.final == 'l')) {
          ConsoleOp cursor = op(ConsoleOp::kCursor);
          cursor.visible = sequence.final == 'h';
          push(cursor);
        }
      } else if (sequence.final == 'H') {
        ConsoleOp move = op(ConsoleOp::kMove);
        // The sequence counts from 1 and the step from 0: ESC[30;110H becomes row 29, column 109.
        move.row = parameterOr(sequence, 0, 1) - 1;
        move.column = parameterOr(sequence, 1, 1) - 1;
        push(move);
      } else if (sequence.final == 'J') {
        if (sequence.parameters == std::vector<int>{2}) push(op(ConsoleOp::kClear));
      } else if (sequence.final == 'm') {
        const ConsoleStyle now = styled(style, sequence);
        // Compared after the whole SGR is applied, so one sequence gives at most one kStyle step.
        if (!(now == style)) {
          ConsoleOp change = op(ConsoleOp::kStyle);
          change.style = now;
          push(change);
        }
        style = now;
      }
    } else if (byte < 0x20 || byte == 0x7f) {
      ++at;
    } else if (byte == 0xc2 && at + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[at + 1]) < 0xa0 &&
               static_cast<unsigned char>(utf8[at + 1]) >= 0x80) {
      at += 2;  // U+0080 to U+009F: control characters too
    } else {
      // Copied byte by byte; the later bytes of a UTF-8 character are 0x80 to 0xBF and match none
      // of the tests above, so it isn't split.
      text += utf8[at++];
    }
  }
  if (!text.empty()) {
    ops.push_back(op(ConsoleOp::kText));
    ops.back().text = std::move(text);
  }
  return ops;
}

std::uint16_t consoleAttributes(ConsoleStyle style, std::uint16_t defaults) {
  std::uint16_t foreground = defaults & attr::kForeground;
  // Shifted down to the same 0 to 15 range as the foreground, so that the two can be compared and
  // swapped.
  std::uint16_t background = (defaults & attr::kBackground) >> 4;
  // 0x0F becomes 0x07 and 0x07 becomes 0x08, but 0x87 stays, as dark gray on dark gray would be
  // invisible.
  if (style.dim) {
    if (foreground & attr::kBright)
      foreground &= ~attr::kBright & attr::kForeground;
    else if (background != attr::kBright)
      foreground = attr::kBright;
  }
  // Red replaces the foreground, so it overrides dim and must come after it. With defaults of 0x17
  // the result is 0x1C.
  if (style.red) foreground = attr::kRed | attr::kBright;
  if (style.bold) foreground |= attr::kBright;
  // Last, so that the colours swapped are the finished ones: 0x1E becomes 0xE1.
  if (style.reverse) std::swap(foreground, background);
  return static_cast<std::uint16_t>(foreground | background << 4);
}

}  // namespace tessivar
