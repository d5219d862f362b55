// Sellers' dynamic programme (the edit distance with the start in the text left free), a column
// for each character of the text, with Ukkonen's cut-off: rows below the last one within the
// bound are not computed, since a cell is never less than the one diagonally above it.
#include "search/distance.h"

#include <algorithm>
#include <vector>

namespace tessivar {

namespace {

// nearest() for a pattern of `m` characters, `same(i, c)` telling whether the character `c` of
// the text is the same as the pattern's i-th.
template <typename Same>
std::optional<Nearest> nearestBy(std::size_t m, std::u32string_view text, unsigned most,
                                 Same same) {
  const unsigned over = most + 1;  // every cost beyond the bound is kept as this
  // For the text read so far and each row i: the least cost of the pattern's first i characters
  // against a stretch that ends here, and the first start of such a stretch at that cost.
  std::vector<unsigned> cost(m + 1);
  std::vector<std::size_t> start(m + 1, 0);
  for (std::size_t i = 0; i <= m; ++i)
    cost[i] = static_cast<unsigned>(std::min<std::size_t>(i, over));
  std::size_t last = std::min<std::size_t>(most, m);  // the last row within the bound
  std::optional<Nearest> best;
  for (std::size_t j = 1; j <= text.size(); ++j) {
    const char32_t t = text[j - 1];
    unsigned diagonal = cost[0];
    std::size_t diagonalStart = start[0];
    cost[0] = 0;
    start[0] = j;
    const std::size_t top = std::min(last + 1, m);
    for (std::size_t i = 1; i <= top; ++i) {
      // Replaced (or the same), the text's character added, the pattern's left out: the least
      // cost, and the first start among those that give it.
      unsigned c = diagonal + (same(i - 1, t) ? 0 : 1);
      std::size_t s = diagonalStart;
      const auto consider = [&](unsigned other, std::size_t otherStart) {
        if (other < c || (other == c && otherStart < s)) {
          c = other;
          s = otherStart;
        }
      };
      diagonal = cost[i];
      diagonalStart = start[i];
      consider(cost[i] + 1, start[i]);
      consider(cost[i - 1] + 1, start[i - 1]);
      cost[i] = std::min(c, over);
      start[i] = s;
    }
    last = top;
    while (cost[last] > most) --last;
    if (last == m &&
        (!best || cost[m] < best->cost || (cost[m] == best->cost && start[m] <= best->start)))
      best = Nearest{cost[m], start[m], j};
  }
  return best;
}

}  // namespace

std::optional<Nearest> nearest(std::u32string_view pattern, std::u32string_view text,
                               unsigned most) {
  return nearestBy(pattern.size(), text, most,
                   [&](std::size_t i, char32_t c) { return pattern[i] == c; });
}

std::optional<Nearest> nearest(const std::vector<std::u32string>& pattern, std::u32string_view text,
                               unsigned most) {
  return nearestBy(pattern.size(), text, most, [&](std::size_t i, char32_t c) {
    const std::u32string& position = pattern[i];
    return position.size() == 1 ? position[0] == c
                                : std::binary_search(position.begin(), position.end(), c);
  });
}

}  // namespace tessivar
