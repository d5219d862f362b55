// The query loop: the dialogue with the reader.
#pragma once

#include "anthology/texts.h"
#include "dialogue/blocks.h"
#include "platform/console.h"

namespace tessivar {

// Asks for an entry, writes the entry rule and, unless the entry asksNothing(), a hit block for
// every hit that the source for `showing.search` yields, or with `showing.poems` one for every
// poem that holds a hit and then the tally (writeBlocks(), writeTally()), two blocks at a time,
// asking before each further pair, and asks again, until the console's input ends or fails (see
// Console::unreadable): then returns true. Returns false once the anthology's file has shrunk under
// the program, before writing another line of it.
bool loop(const Texts& texts, Console& console, const Showing& showing = {});

}  // namespace tessivar
