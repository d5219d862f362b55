/*
 * Builds a line unit by unit, and notes a Ctrl-Z in `state`, so that later calls return false
 * without reading.
 */
#include "platform/console_line.h"

namespace tessivar {

bool nextLine(ConsoleLines& state, const std::function<bool(char16_t& unit)>& unit,
              std::u16string& line) {
  line.clear();
  if (state.ended) return false;
  constexpr char16_t kCtrlZ = 0x1A;
  bool any = false, cut = false;
  char16_t c;
  while (unit(c)) {
    any = true;
    if (c == u'\n') break;
    if (c == kCtrlZ) cut = true;
    if (!cut) line.push_back(c);
  }
  if (!cut && !line.empty() && line.back() == u'\r') line.pop_back();
  if (cut) {
    state.ended = true;
    return !line.empty();
  }
  // An LF alone sets `any`, so an empty line counts; false means that no unit came.
  return any;
}

}  // namespace tessivar
