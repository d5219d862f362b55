// Lines from the Windows console, as ReadConsoleW hands them over one UTF-16 unit at a time.
// Platform-neutral, so that a unit test can feed it.
#pragma once

#include <functional>
#include <string>

namespace tessivar {

struct ConsoleLines {
  bool ended = false;  // a Ctrl-Z has ended the input
};

// Reads one line with `unit` (false at the end of the stream) into `line`, without its LF and
// without a CR right before that LF. Ctrl-Z (U+001A) ends the input as Windows' own programs
// take it: typed at the start of a line, the input ends there; typed after other text, that text
// is the last line and the input ends after it. What follows a Ctrl-Z on its line is dropped,
// and the line is read to its end, so that nothing of it is left for later. A last line without
// LF still counts. False at the end of input.
bool nextLine(ConsoleLines& state, const std::function<bool(char16_t& unit)>& unit,
              std::u16string& line);

}  // namespace tessivar
