// When found text is marked in colour: the policy of --color and NO_COLOR.
#pragma once

#include "cli/options.h"

namespace tessivar {

// Whether found text is marked, as `color` (--color) asks, on an output that is a terminal
// showing ANSI colours (`terminal`) or not, and that would show the marks' escapes as text
// (`colourless`: a console without virtual-terminal processing) or not; `noColor` is the value of
// the environment variable NO_COLOR, nullptr when it is not set. Never on a colourless output;
// else kAlways marks, kNever does not, and kAuto marks on a terminal unless NO_COLOR is set and
// not empty (an empty one counts as unset, as the NO_COLOR convention says).
bool marksInColor(Color color, bool terminal, bool colourless, const char* noColor);

}  // namespace tessivar
