// The anthology's structure over its lines, as the default dialogue reads it: section headings,
// title lines, and which lines are shown around a hit: an excerpt of its poem. The reader options
// read the poems from the index (poem_index.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "anthology/texts.h"

namespace tessivar {

// A line whose first character is this is a section heading.
inline constexpr std::string_view kHeadingMark = "第";
// A line that holds this anywhere is a title line.
inline constexpr std::string_view kTitleMark = "【";

// A title line's title ends at this (poem_index.h's titleParts()).
inline constexpr std::string_view kTitleEndMark = "】";

// The offset of the first of `mark`'s bytes (a character's spelling in the code page) in `line`
// at or after `from` that stand as a character of their own, not inside others; npos when there
// is none or `mark` is empty.
std::size_t markIn(const Texts& texts, const Line& line, std::string_view mark, std::size_t from);

// Whether the line holds the title mark as a character of its own.
bool isTitle(const Texts& texts, const Line& line);

// How far above a hit a title line is looked for, and the most lines shown below it.
inline constexpr std::size_t kContext = 29;

// The lines from `first` down to `last`, both included: an excerpt or a whole poem.
struct LineRange {
  Line first;
  Line last;
};

// The lines to show for the hit line i: from the nearest title line at most kContext lines
// above (i itself if it is a title line; i if there is none) down to the line before the next
// title line, but at most kContext lines below i and never past the end.
// first.start <= i.start <= last.start.
LineRange excerpt(const Texts& texts, const Line& i);

}  // namespace tessivar
