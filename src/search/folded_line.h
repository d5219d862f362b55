// A line's text folded for loose and fuzzy search, with where each folded character is stored.
#pragma once

#include <string>
#include <vector>

#include "anthology/texts.h"
#include "text/span.h"

namespace tessivar {

// A line's folded text (fold.h) and, when asked for, the stored bytes (offsets into
// texts.all()) that each folded character came from.
struct Folded {
  std::u32string text;
  std::vector<Span> from;  // empty unless asked for
};

// Folds `line`. The stored characters are found with the code page's character starts and
// paired in turn with the characters of the line's UTF-8 form, which has one for each (a byte
// that is no longer text, the file overwritten since it was checked, is one U+FFFD). Without
// `spans`, only the text, folded whole.
Folded foldedLine(const Texts& texts, const Line& line, bool spans);

}  // namespace tessivar
