// Loose matching: text folded so that a verse is found however it is typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace tessivar {

// The folded form of one character: a traditional character becomes its simplified form (OpenCC's
// t2s, character by character), a full-width ASCII form its ASCII one, a Latin capital its small
// letter; punctuation and white space of every width (Unicode's P and Z categories, and the tab)
// fold to 0, for dropped.
char32_t fold(char32_t c);

// UTF-8 text folded character by character, the dropped ones left out. Bytes that are not UTF-8
// fold as U+FFFD.
std::u32string folded(std::string_view utf8);

// Every character that folds to `c`, `c` itself among them when it folds to itself.
std::vector<char32_t> unfolded(char32_t c);

}  // namespace tessivar
