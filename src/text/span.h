// A stretch of bytes to set off when shown.
#pragma once

#include <cstddef>

namespace tessivar {

// Bytes [start, end) of some text; start <= end.
struct Span {
  std::size_t start;
  std::size_t end;

  bool operator==(const Span&) const = default;
};

}  // namespace tessivar
