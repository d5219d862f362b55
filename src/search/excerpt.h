// The poem excerpt: which lines are shown around a hit line.
#pragma once

#include <cstddef>

#include "anthology/texts.h"

namespace tessivar {

// How far above a hit a title line is looked for, and the most lines shown below it.
inline constexpr std::size_t kContext = 29;

struct Excerpt {
  Line first;
  Line last;  // inclusive
};

// The lines to show for the hit line i: from the nearest title line at most kContext lines
// above (i itself if it is a title line; i if there is none) down to the line before the next
// title line, but at most kContext lines below i and never past the end.
// first.start <= i.start <= last.start.
Excerpt excerpt(const Texts& texts, const Line& i);

}  // namespace tessivar
