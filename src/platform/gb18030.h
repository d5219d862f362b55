// GB18030's text as Unicode and back, by tables generated from iconv (gb18030_text.inc) rather
// than by the system's converter: Windows' build reads GB18030 through them, since a system may
// lack the code page (wine has no converter for 54936), and so reads it as the Linux build does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessivar::gb18030 {

// Appends `text`, GB18030 bytes, to `out` as UTF-8, each character as iconv reads it. A byte
// that begins no character (text overwritten after it was checked) is shown as U+FFFD.
void toUtf8(std::string_view text, std::string& out);

// `utf8` in GB18030, each character spelled as iconv spells it (in two bytes where it has both
// a two- and a four-byte form), or nullopt when `utf8` is not valid UTF-8 or holds a character
// that GB18030 does not spell, U+FFFD included.
std::optional<std::string> fromUtf8(std::string_view utf8);

}  // namespace tessivar::gb18030
