// Slips: what a reader's input method may give in place of a character of an entry (a homophone,
// or a character of a near-homophone syllable), counted by fuzzy search as half a difference.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph/lattice.h"

namespace tessivar {

// The slips of each position of `form`, one of formsOf(entry) (its positions as formsOf() gives
// them, before any is changed): for a syllable's position, the characters of the syllables near
// it (homophones.h: nearCharactersOf(), every tone, so that a tone typed wrong is a slip too); for
// a position of one character, its homophones (homophonesOf()); none for the others (letters,
// punctuation, characters without readings). Each sorted; a position's own characters may be
// among them.
std::vector<std::u32string> slipsOf(std::string_view entry, const Lattice& form);

}  // namespace tessivar
