// One-shot queries: the hits of entries given on the command line, written in full, for scripts
// and editors.
#pragma once

#include <string>
#include <vector>

#include "anthology/texts.h"
#include "dialogue/blocks.h"
#include "platform/console.h"

namespace tessivar {

enum class Looked {
  kSome,    // at least one entry has a hit
  kNone,    // no entry has
  kShrunk,  // the anthology's file shrank under the program: what was found is not all shown
};

// For each of `entries` (UTF-8, not empty), in turn, writes what the dialogue writes once the
// entry is typed: the entry rule, then what the entry asks for (asks()): nothing, lacking(), or
// every block or title line as showOf() says (writeBlocks(), without a question) and
// writeTally(). With `counted`, writes only a number for each entry, one line each: of hit lines
// for excerpts, else of poems (0 for an entry that asks for no hits); the bare number for one
// entry; for several, "ENTRY：N" (the entry as visible() shows it), the number after the line's
// last "：". An entry of NOT words alone, or with a field that takes no word, counts as nothing
// found.
Looked oneShot(const Texts& texts, Console& console, const std::vector<std::string>& entries,
               const Showing& showing, bool counted);

}  // namespace tessivar
