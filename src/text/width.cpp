/*
 * Works out terminal columns by looking characters up in a table of ranges. columnsOf() steps
 * through the text a character at a time and adds up what columns() finds for each.
 */
#include "text/width.h"

#include <algorithm>
#include <iterator>

#include "text/utf8.h"

namespace tessivar {
namespace {

struct WidthRange {
  char32_t first, last;
  int columns;
};

#include "text/width.inc"

}  // namespace

int columns(char32_t c) {
  // Every character before the first combining mark (U+0300) takes one column: ASCII and Latin-1
  // need no search.
  if (c < kWidths[0].first) return 1;
  // Finds the first range that starts after `c`, so the one before it is the only one that can
  // hold `c`. This needs kWidths sorted by `first`, without overlaps.
  const auto* after = std::upper_bound(std::begin(kWidths), std::end(kWidths), c,
                                       [](char32_t x, const WidthRange& r) { return x < r.first; });
  if (after == std::begin(kWidths)) return 1;
  const WidthRange& range = *std::prev(after);
  return c <= range.last ? range.columns : 1;
}

std::size_t columnsOf(std::string_view utf8) {
  std::size_t total = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    if (static_cast<unsigned char>(utf8[at]) < 0x80) {
      ++total;
      ++at;
      continue;
    }
    const std::size_t n = utf8Length(utf8.substr(at));
    if (n == 0) {
      ++total;
      ++at;
      continue;
    }
    total += static_cast<std::size_t>(columns(utf8Decode(utf8.substr(at), n)));
    at += n;
  }
  return total;
}

}  // namespace tessivar
