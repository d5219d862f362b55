// The forms of an entry: each one way to read it (its folded text, or pinyin), as a graph.
#pragma once

#include <string_view>
#include <vector>

#include "graph/lattice.h"

namespace tessivar {

// The ways to read `entry` (UTF-8): first its folded text as a chain (with no edges when it folds
// to nothing), then, if it may be read as pinyin (pinyin.h), the graph of those ways, each
// syllable a position of the characters that read it.
std::vector<Lattice> latticesOf(std::string_view entry);

// Whether one of `characters` may stand at some position of `form`.
bool holdsAnyOf(const Lattice& form, std::u32string_view characters);

}  // namespace tessivar
