// The query loop: the dialogue with the reader.
#pragma once

#include "anthology/texts.h"
#include "platform/console.h"

namespace tessivar {

// Asks for an entry, writes a hit block for every line that holds it (two at a time, asking
// before each further pair), and asks again, until the console's input ends or fails (see
// Console::unreadable): then returns true.
// Returns false once the anthology's file has shrunk under the program, before writing another
// line of it.
// With `loosely`, a line is a hit when its folded text (fold.h) holds the folded entry.
bool loop(const Texts& texts, Console& console, bool loosely = false);

}  // namespace tessivar
