#include "search/cross_lines.h"

#include <algorithm>

namespace tessivar {

std::size_t longest(const Lattice& lattice) {
  if (lattice.empty()) return 0;
  // Edges go forward, so the nodes in order are in an order of their paths.
  std::vector<std::size_t> most(lattice.nodes(), 0);
  for (std::uint32_t v = 0; v < lattice.nodes(); ++v)
    for (std::uint32_t e = lattice.out[v]; e < lattice.out[v + 1]; ++e)
      most[lattice.edges[e].to] = std::max(most[lattice.edges[e].to], most[v] + 1);
  return most.back();
}

CrossLines::CrossLines(const Texts& texts, const PoemIndex& poems, std::size_t reach)
    : texts_(texts), poems_(poems), reach_(std::max<std::size_t>(reach, 1)) {}

void CrossLines::seek(std::size_t at) {
  if (at >= poemStart_ && at < poemEnd_) return;
  poem_ = poems_.poemAt(at);
  poemStart_ = poems_.start(poem_);
  poemEnd_ = poems_.end(poem_);
  bodyStart_ = poems_.bodyStart(texts_, poem_);
}

std::size_t CrossLines::joinsUntil(const Line& line) {
  seek(line.start);
  if (line.start < bodyStart_ || line.next >= poemEnd_) return line.end;
  return poemEnd_;
}

std::size_t CrossLines::foldedLength(const Line& line) {
  const auto at = std::lower_bound(lengths_.begin(), lengths_.end(), line.start,
                                   [](const Known& k, std::size_t s) { return k.start < s; });
  if (at != lengths_.end() && at->start == line.start) return at->length;
  const std::size_t length = foldedLine(texts_, line, false).text.size();
  // Kept while the lines asked about move forward: a walk asks about a few lines around each.
  constexpr std::size_t kKept = 64;
  if (at == lengths_.end()) {
    lengths_.push_back({line.start, length});
    if (lengths_.size() > kKept) lengths_.pop_front();
  } else if (lengths_.size() < kKept) {
    lengths_.insert(at, {line.start, length});
  }
  return length;
}

Window CrossLines::window(const Line& line, bool spans) {
  Window w{foldedLine(texts_, line, spans), 0, line.end};
  w.first = w.folded.text.size();
  const std::size_t until = joinsUntil(line);
  const std::string_view all = texts_.all();
  std::size_t more = 0;
  for (std::size_t at = line.next; more + 1 < reach_ && at < until && at < all.size();) {
    const Line next = lineFrom(texts_, at);
    if (spans) {
      Folded f = foldedLine(texts_, next, true);
      w.folded.text += f.text;
      w.folded.from.insert(w.folded.from.end(), f.from.begin(), f.from.end());
      more += f.text.size();
    } else {
      Folded f = foldedLine(texts_, next, false);
      w.folded.text += f.text;
      more += f.text.size();
    }
    w.end = next.end;
    at = next.next;
  }
  return w;
}

Line CrossLines::firstReaching(const Line& line) {
  seek(line.start);
  if (line.start <= bodyStart_ || reach_ < 2) return line;
  // A match that starts in a line before and holds a character of `line` holds too the folded
  // characters of the lines between, and one in each of those two lines.
  Line first = line;
  std::size_t between = 0;
  while (first.start > bodyStart_ && between + 2 <= reach_) {
    first = lineBefore(texts_, first);
    between += foldedLength(first);
  }
  return first;
}

std::optional<Line> CrossLines::nextTested(Candidates& lines) {
  if (tested_ >= upTo_) {
    const std::optional<Line> candidate = lines.next();
    if (!candidate) return std::nullopt;
    tested_ = std::max(tested_, firstReaching(*candidate).start);
    upTo_ = candidate->next;
  }
  const Line line = lineFrom(texts_, tested_);
  tested_ = line.next;
  return line;
}

std::vector<Span> CrossMarks::marks(CrossLines& lines, const Texts& texts, const Line& line) {
  std::vector<Span> parts;
  const std::string_view all = texts.all();
  for (Line j = lines.firstReaching(line);;) {
    auto at =
        std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.start == j.start; });
    if (at == kept_.end()) {
      kept_.push_back({j.start, startsIn_(j)});
      constexpr std::size_t kKept = 64;
      if (kept_.size() > kKept) kept_.pop_front();
      at = kept_.end() - 1;
    }
    for (const Span& span : at->spans)
      if (const Span part{std::max(span.start, line.start), std::min(span.end, line.end)};
          part.start < part.end)
        parts.push_back(part);
    if (j.start >= line.start || j.next >= all.size()) break;
    j = lineFrom(texts, j.next);
  }
  std::sort(parts.begin(), parts.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  std::vector<Span> merged;
  for (const Span& part : parts)
    if (!merged.empty() && part.start < merged.back().end)
      merged.back().end = std::max(merged.back().end, part.end);
    else
      merged.push_back(part);
  return merged;
}

}  // namespace tessivar
