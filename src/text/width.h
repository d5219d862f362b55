// How many columns a terminal gives a character: what the full-screen reader needs to lay text
// out in rows without splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessivar {

// The columns of `c` on a terminal: 2 for East Asian Wide and Fullwidth characters (汉, ，, U+3000,
// most emoji, and unassigned code points of the CJK ideographs' blocks and planes 2 and 3), 0 for
// nonspacing and enclosing marks and format characters (U+200B; but the soft hyphen U+00AD is 1),
// 1 for the rest, East Asian Ambiguous characters (□, ○) and control characters included: the
// reader draws a control character or a tab as a space itself.
int columns(char32_t c);

// The columns of `utf8`, character by character by columns(); a byte that is no part of valid
// UTF-8 counts 1, as the one replacement character it is drawn as.
std::size_t columnsOf(std::string_view utf8);

}  // namespace tessivar
