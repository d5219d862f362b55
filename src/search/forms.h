// The forms of an entry: each one way to read it as a whole (its folded text, or pinyin), as a
// lattice.
#pragma once

#include <string_view>
#include <vector>

#include "graph/lattice.h"

namespace tessivar {

// The forms of `entry` (UTF-8): first its folded text as a chain (with no edges when it folds to
// nothing), then, if it may be read as pinyin (pinyin.h), the lattice of its ways in pinyin, each
// syllable a position of the characters that read it, each initial of those whose reading starts
// with it, and a run of letters read neither way U+FFFD (kNoReading) beside its letters.
std::vector<Lattice> formsOf(std::string_view entry);

// Whether one of `characters` may stand at some position of `form`.
bool holdsAnyOf(const Lattice& form, std::u32string_view characters);

}  // namespace tessivar
