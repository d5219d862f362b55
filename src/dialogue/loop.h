// The query loop: the dialogue with the reader.
#pragma once

#include <optional>

#include "anthology/texts.h"
#include "platform/console.h"

namespace tessivar {

// Asks for an entry, writes a hit block for every line that holds it (two at a time, asking
// before each further pair), and asks again, until the console's input ends or fails (see
// Console::unreadable): then returns true.
// Returns false once the anthology's file has shrunk under the program, before writing another
// line of it.
// How entries are looked for: as typed, by default.
struct Search {
  // A line is a hit when its folded text (fold.h) holds the folded entry.
  bool loose = false;
  // A line is a hit when a stretch of its folded text is within a few differences of the folded
  // entry (fuzzyMatcher(), with `differences` as asked); the hits come fewest differences first.
  bool fuzzy = false;
  std::optional<unsigned> differences;
};

bool loop(const Texts& texts, Console& console, const Search& search = {});

}  // namespace tessivar
