// Edit distance between an entry and the stretches of a line: the verification of fuzzy search.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graph/lattice.h"

namespace tessivar {

// A stretch [start, end) of a text and its edit distance from a form, in halves (nearest()).
struct Nearest {
  unsigned cost;
  std::size_t start;
  std::size_t end;

  bool operator==(const Nearest&) const = default;
};

// The stretch of `text` nearest to some way of `form` (a path of the lattice, of at least one
// edge) by edit distance counted in halves, when that distance is at most `most` halves; else
// nullopt. A character of the text is the same as an edge when its position admits it (no cost);
// a slip when `slips` (by position of the form; none when empty) holds it for the edge's position
// (one half, as a homophone typed for the character); any other character replaced, left out or
// added costs two halves, a whole difference. Among stretches at that distance, the one that
// starts first, and of those the longest: where the form's last character is replaced rather
// than left out, the replacement is covered. `most` must be less than 2 * shortest(form), so that
// the stretch is never empty; a lattice with no edges is near no stretch. Takes time in
// proportion to text.size() times (most / 2 + 1) on most texts for a chain (a cut-off leaves out
// the rows beyond the bound), and about that many nodes and their edges for another lattice;
// never more than text.size() times its nodes plus edges. Memory in proportion to its nodes. Only
// stretches that start before `startsBefore` are taken (all of them when it is npos), and not by
// a character added (a stretch that did would be farther than the one after that character,
// which may start past the limit): a match that may run on past a line is looked for in a window
// of text that goes on beyond the line, among the stretches that start in it. Each of `slips` is
// sorted.
std::optional<Nearest> nearest(const Lattice& form, std::u32string_view text, unsigned most,
                               std::size_t startsBefore = std::u32string_view::npos,
                               std::span<const std::u32string> slips = {});

}  // namespace tessivar
