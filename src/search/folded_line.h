// A line's text folded for loose and fuzzy search, with where each folded character is stored.
#pragma once

#include <functional>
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

// The stored bytes of a long text taken at once: converted, folded, or tested (a slice of a
// line, CrossLines::sliceOf()), so that a line of hundreds of megabytes is never held whole.
inline constexpr std::size_t kSliceBytes = 64 * 1024;

// Where the slice of the stored bytes from `from` (a character start before `end`) ends: about
// kSliceBytes on, at a character start, at most at `end`. `known` as for
// Codepage::startsCharacter, at or before `from`.
std::size_t sliceEnd(const Texts& texts, std::size_t from, std::size_t end, std::size_t& known);

// Folds the stored bytes `part` (whole characters) with their spans, about kSliceBytes at a time,
// and calls `each` with each slice's folded text followed by up to `keep` folded characters of
// what comes after it in `part`, and how many are the slice's own (`first`, never 0: a slice that
// folds to nothing is passed over); stops at the first call that returns true, and says whether
// one did. A part of any length is held a slice and `keep` characters at a time (and the slices
// after it that fold to nothing): a match of at most `keep` + 1 characters that starts in a
// slice lies whole in that slice's call, so that the first match, or the nearest and the first
// among equals, is found as in the part folded whole.
bool foldInSlices(const Texts& texts, Span part, std::size_t keep,
                  const std::function<bool(const Folded& text, std::size_t first)>& each);

}  // namespace tessivar
