// The start of the dialogue: how the console shows the anthology's text.
#pragma once

#include "platform/codepage.h"
#include "platform/console.h"

namespace tessivar {

// Tells `console` how to show text in `codepage`: converted to UTF-8 by the code page, cut into
// pieces where its characters start, and passed on unchanged where the device's character set
// (console.charset) is the code page. Called once the code page is chosen, before any of the
// anthology's text is written.
void tell(Console& console, const Codepage& codepage);

}  // namespace tessivar
