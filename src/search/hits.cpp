#include "search/hits.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fold/fold.h"

namespace tessivar {

Hits exactHits(const Texts& texts, const Needle& needle) {
  return [&texts, needle](std::size_t from) -> std::optional<Line> {
    const std::size_t at = find(texts.all(), needle, from);
    if (at == std::string_view::npos) return std::nullopt;
    return lineAt(texts, at);
  };
}

// Candidates are the lines that hold some spelling of one of the entry's characters, the one
// whose spellings are rarest in the text; each candidate's text is folded and compared. The
// text is never copied or folded whole.
Hits looseHits(const Texts& texts, const Rarity& rarity, const std::u32string& wanted) {
  struct Key {
    std::vector<std::string> spellings;
    std::uint64_t cost = 0;
  };
  Key key;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    Key each;
    for (const char32_t c : unfolded(wanted[k])) {
      std::optional<std::string> spelled = texts.codepage.encode(utf8Of(c));
      if (!spelled) continue;
      std::uint32_t rarest = UINT32_MAX;
      for (const char b : *spelled)
        rarest = std::min(rarest, rarity.counts[static_cast<unsigned char>(b)]);
      each.cost += rarest;
      each.spellings.push_back(std::move(*spelled));
    }
    if (k == 0 || each.cost < key.cost) key = std::move(each);
  }
  // Each spelling's next occurrence at or after `after`, kept from call to call while `from` rises,
  // so that each is searched for once over the text; asked for an earlier offset, they are looked
  // for again. Each copy of the hits keeps its own.
  struct Candidates {
    std::vector<std::string> spellings;
    std::vector<Needle> needles;
    std::vector<std::size_t> next;               // npos once there is none
    std::size_t after = std::string_view::npos;  // npos: nothing looked for yet
  };
  Candidates state;
  state.spellings = std::move(key.spellings);
  for (const std::string& spelling : state.spellings)
    state.needles.push_back(prepare(spelling, rarity, texts.codepage));
  state.next.assign(state.needles.size(), std::string_view::npos);
  return [&texts, c = std::move(state), wanted](std::size_t from) mutable -> std::optional<Line> {
    const std::string_view all = texts.all();
    for (;;) {
      const bool again = c.after == std::string_view::npos || from < c.after;
      std::size_t at = std::string_view::npos;
      for (std::size_t k = 0; k < c.needles.size(); ++k) {
        if (again || (c.next[k] != std::string_view::npos && c.next[k] < from))
          c.next[k] = find(all, c.needles[k], from);
        at = std::min(at, c.next[k]);
      }
      c.after = from;
      if (at == std::string_view::npos) return std::nullopt;
      const Line line = lineAt(texts, at);
      std::string text;
      texts.codepage.toUtf8(all.substr(line.start, line.end - line.start), text);
      if (folded(text).find(wanted) != std::u32string::npos) return line;
      from = line.next;
    }
  };
}

}  // namespace tessivar
