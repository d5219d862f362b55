// Edit distance between an entry and the stretches of a line: the verification of fuzzy search.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// A stretch [start, end) of a text and its edit distance from a pattern.
struct Nearest {
  unsigned cost;
  std::size_t start;
  std::size_t end;

  bool operator==(const Nearest&) const = default;
};

// The stretch of `text` nearest to `pattern` (not empty) by edit distance (one character
// replaced, left out or added costs one), when that distance is at most `most`; else nullopt.
// Among stretches at that distance, the one that starts first, and of those the longest: where
// the pattern's last character is replaced rather than left out, the replacement is covered.
// `most` must be less than the pattern's length, so that the stretch is never empty. Takes time
// in proportion to text.size() times (most + 1) on most texts, and never more than text.size()
// times pattern.size(); memory in proportion to pattern.size().
std::optional<Nearest> nearest(std::u32string_view pattern, std::u32string_view text,
                               unsigned most);

// The same, for a pattern whose positions each admit a set of characters (sorted, each once): a
// character of the text is the same as a position when the set holds it.
std::optional<Nearest> nearest(const std::vector<std::u32string>& pattern, std::u32string_view text,
                               unsigned most);

}  // namespace tessivar
