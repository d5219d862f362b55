// The query loop: the dialogue with the reader.
#pragma once

#include "anthology/texts.h"
#include "dialogue/blocks.h"
#include "platform/console.h"

namespace tessivar {

// Asks for an entry, writes the entry rule and what the entry asks for (asks()): nothing for
// kNothing; lacking() for kNoWord and kNoValue; else the hits that the source for `showing.search`
// yields, shown as showOf() says (writeBlocks(): two blocks at a time, or twenty lines of titles,
// asking before each further page), then writeTally(); and asks again, until the console's input
// ends or fails (see Console::unreadable): then returns true. Returns false once the anthology's
// file has shrunk under the program, before writing another line of it.
bool loop(const Texts& texts, Console& console, const Showing& showing = {});

}  // namespace tessivar
