// Homophones: the characters an input method may give for another, read alike, tones ignored, or
// near alike as input methods' fuzzy pinyin takes them, so that fuzzy search counts such a slip
// as half a difference.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pinyin/pinyin.h"

namespace tessivar {

// The syllables near `letters` (a syllable, as Syllable writes it): itself, and those that some
// character reads made by swapping z and zh, c and ch, s and sh, n and l at its start and an and
// ang, en and eng, in and ing at its end (each swap or both): `si` gives si and shi, `lan` gives
// lan, lang, nan and nang. Sorted, each once.
std::vector<std::string> nearSyllables(std::string_view letters);

// The folded forms (fold.h) of every character that reads a syllable near one of `letters`'s
// (nearSyllables()), in any tone: sorted, each once.
std::u32string nearCharactersOf(const std::vector<std::string>& letters);

// The homophones of the folded character `c`: the folded characters that read a syllable near one
// of c's readings (readingsOf(); tones ignored), c among them when it has a reading; sorted, each
// once. Empty for a character without readings (letters, punctuation).
std::u32string homophonesOf(char32_t c);

}  // namespace tessivar
