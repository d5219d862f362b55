// Text made safe to write to a terminal: what the program echoes of the reader's text (an entry,
// a file name, an option's value, a line of the configuration file), and the anthology's own
// text shown at a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// `utf8` with every control character written out, so that echoing it can't move the cursor,
// clear the screen or retitle the window: ESC as \e, every other C0 control and DEL as \xHH
// (BEL as \x07), every C1 control as \uHHHH (U+009B as \u009B), and every byte that is not part
// of valid UTF-8 as \xHH (a lone 0x9B is a terminal's CSI too). Everything else is kept.
std::string visible(std::string_view utf8);

// `utf8` as visible() writes it, but with its tabs and line breaks (LF, CR) kept: the
// anthology's text as it is shown at a terminal, in its lines and columns, its bytes unable to
// drive the terminal.
std::string visibleText(std::string_view utf8);

}  // namespace tessivar
