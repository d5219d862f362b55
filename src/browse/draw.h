// Puts the reader's frames on a terminal that takes VT sequences (xterm's, which Windows' console
// takes too): only the rows that changed since the frame before.
#pragma once

#include <string>

#include "browse/layout.h"

namespace tessivar {

// The bytes (UTF-8 and VT sequences) that turn a screen showing `before` (nullptr: anything,
// such as after a resize, which clears it first) into one showing `now`, the cursor left where
// `now` puts it. Styles: kChosen in reverse video; kHit in the dialogue's colour with `color`,
// else bold; kFaint dim with `color`, else plain.
std::string draw(const Frame& now, const Frame* before, bool color);

}  // namespace tessivar
