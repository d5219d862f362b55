// A stretch of bytes to set off when shown.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tessivar {

// Bytes [start, end) of some text; start <= end.
struct Span {
  std::size_t start;
  std::size_t end;

  bool operator==(const Span&) const = default;
};

// `spans` sorted by start, those that overlap joined into one: left to right, none overlapping.
inline std::vector<Span> joined(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.start < b.start || (a.start == b.start && a.end > b.end);
  });
  std::vector<Span> out;
  for (const Span& span : spans)
    if (!out.empty() && span.start < out.back().end)
      out.back().end = std::max(out.back().end, span.end);
    else
      out.push_back(span);
  return out;
}

}  // namespace tessivar
