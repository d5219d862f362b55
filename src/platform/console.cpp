#include "platform/console.h"

#include "text/visible.h"

namespace tessivar {
namespace {

// Output between prompts is usually a page of two excerpts; only a preamble or a very long line
// is larger.
constexpr std::size_t kFlushAt = 1 << 16;

void flushIfLarge(Console& console) {
  if (console.pending.size() >= kFlushAt) flush(console);
}

// Where to end a piece of `text` that starts at `from` (a character start) and is at most about
// kFlushAt long: after a line break if the piece holds one, else at a character start, and never
// between the CR and the LF of one break.
std::size_t cut(const TextForm& form, std::string_view text, std::size_t from) {
  std::size_t to = from + kFlushAt;
  if (to >= text.size()) return text.size();
  if (const std::size_t lf = text.substr(from, to - from).rfind('\n'); lf != text.npos)
    return from + lf + 1;
  std::size_t known = from;
  if (!form.startsCharacter(text, to, known)) to = known;
  // Text changed since it was checked may give no start after `from`: cut anywhere, so that the
  // piece is never empty.
  if (to <= from) to = from + kFlushAt;
  if (text[to - 1] == '\r' && text[to] == '\n') ++to;
  return to;
}

}  // namespace

std::string messageText(std::string_view argument) { return visible(argumentUtf8(argument)); }

void write(Console& console, std::string_view utf8) {
  console.fromUtf8(utf8, console.pending);
  flushIfLarge(console);
}

void writeText(Console& console, std::string_view text) {
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = cut(console.text, text, from);
    const std::string_view piece = text.substr(from, to - from);
    // At a terminal, a piece that may hold control characters goes through UTF-8 to have them
    // written out; the rest, nearly all text, is only read once more.
    const bool controls = console.visibleControls && console.text.mayHoldControls(piece);
    if (console.text.unchanged && !controls) {
      foldBreaks(piece, console.pending, console.lineBreak);
    } else {
      std::string utf8, lines;
      console.text.toUtf8(piece, utf8);
      if (controls) utf8 = visibleText(utf8);
      foldBreaks(utf8, lines, "\n");
      console.fromUtf8(lines, console.pending);
    }
    flushIfLarge(console);
    from = to;
  }
}

void writeMarked(Console& console, std::string_view text, const std::vector<Span>& marks) {
  constexpr std::string_view kMarkOn = "\x1b[1;31m";
  constexpr std::string_view kMarkOff = "\x1b[0m";
  std::size_t from = 0;
  if (console.color) {
    for (const Span& mark : marks) {
      if (mark.start >= mark.end || mark.start < from || mark.end > text.size()) continue;
      writeText(console, text.substr(from, mark.start - from));
      write(console, kMarkOn);
      writeText(console, text.substr(mark.start, mark.end - mark.start));
      write(console, kMarkOff);
      from = mark.end;
    }
  }
  writeText(console, text.substr(from));
}

bool flush(Console& console) {
  if (!console.broken && !console.pending.empty() && !console.put(console.pending))
    console.broken = true;
  console.pending.clear();
  return !console.broken;
}

std::optional<std::string> ask(Console& console, std::string_view prompt, bool remember) {
  if (!flush(console)) return std::nullopt;
  std::string shown;
  console.fromUtf8(prompt, shown);
  std::string line;
  switch (console.get(shown, line, remember)) {
    case Input::kLine:
      break;
    case Input::kEnd:
      return std::nullopt;
    case Input::kFailed:
      console.unreadable = true;
      return std::nullopt;
    case Input::kUnshown:
      console.broken = true;
      return std::nullopt;
  }
  return line;
}

void foldBreaks(std::string_view text, std::string& out, std::string_view lf) {
  std::size_t from = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\n' && text[k] != '\r') continue;
    out.append(text.substr(from, k - from));
    out.append(lf);
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    from = k + 1;
  }
  out.append(text.substr(from));
}

}  // namespace tessivar
