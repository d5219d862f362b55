// Text typed by the reader, made safe to echo: what the program shows of an entry, a file name,
// an option's value or a line of the configuration file.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// `utf8` with every control character written out, so that echoing it can't move the cursor,
// clear the screen or retitle the window: ESC as \e, every other C0 control and DEL as \xHH
// (BEL as \x07), every C1 control as \uHHHH (U+009B as \u009B), and every byte that is not part
// of valid UTF-8 as \xHH (a lone 0x9B is a terminal's CSI too). Everything else is kept.
std::string visible(std::string_view utf8);

}  // namespace tessivar
