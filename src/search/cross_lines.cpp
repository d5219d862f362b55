#include "search/cross_lines.h"

#include <algorithm>
#include <string>

#include "fold/fold.h"
#include "text/utf8.h"

namespace tessivar {

std::vector<std::size_t> longestTo(const Lattice& lattice) {
  // Edges go forward, so the nodes in order are in an order of their paths.
  std::vector<std::size_t> most(lattice.nodes(), 0);
  for (std::uint32_t v = 0; v < lattice.nodes(); ++v)
    for (std::uint32_t e = lattice.out[v]; e < lattice.out[v + 1]; ++e)
      most[lattice.edges[e].to] = std::max(most[lattice.edges[e].to], most[v] + 1);
  return most;
}

CrossLines::CrossLines(const Texts& texts, const PoemIndex& poems, std::size_t reach,
                       std::size_t back)
    : texts_(texts),
      poems_(poems),
      reach_(std::max<std::size_t>(reach, 1)),
      back_(back),
      length_(texts.codepage.lengthByFirstByte()) {}

std::uint8_t& CrossLines::foldsOfOther(std::string_view spelling) {
  const auto first = static_cast<unsigned char>(spelling[0]);
  if (spelling.size() == 1) return single_[first];
  if (spelling.size() == 2) {
    std::uint16_t& page = pageOf_[first];
    if (page == 0) {
      pairs_.resize(pairs_.size() + 256, kUnknown);
      page = static_cast<std::uint16_t>(pairs_.size() / 256);
    }
    return pairs_[(page - 1u) * 256 + static_cast<unsigned char>(spelling[1])];
  }
  std::uint32_t key = 0;
  for (const char b : spelling) key = key << 8 | static_cast<unsigned char>(b);
  std::uint8_t& folds = long_[key];
  // Not a character that check() passed: asked each time.
  if (spelling.size() > 4) folds = kUnknown;
  return folds;
}

std::size_t CrossLines::foldedAtLeast(const Line& line, std::size_t enough, std::size_t* stop) {
  // Only how many characters fold to one is wanted, to tell where a window ends: converting and
  // folding each line for that took as long again as the whole search.
  const std::string_view all = texts_.all();
  std::size_t count = 0, known = line.start, at = line.start;
  std::string utf8;
  while (at < line.end && count < enough) {
    std::size_t end = at + 1;
    if (length_)
      end = std::min<std::size_t>(at + (*length_)[static_cast<unsigned char>(all[at])], line.end);
    else
      while (end < line.end && !texts_.codepage.startsCharacter(all, end, known)) ++end;
    const std::string_view spelling = all.substr(at, end - at);
    std::uint8_t& folds = foldsOf(spelling);
    if (folds == kUnknown) {
      utf8.clear();
      texts_.codepage.toUtf8(spelling, utf8);
      folds = kFoldsAway;
      for (std::size_t k = 0; k < utf8.size();)
        if (fold(utf8Next(utf8, k)) != kDropped) folds = kFolds;
    }
    if (folds == kFolds) ++count;
    at = end;
  }
  if (stop) *stop = count >= enough ? at : line.end;
  return count;
}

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

const std::u32string& CrossLines::foldedText(const Line& line) {
  for (auto k = known_.rbegin(); k != known_.rend(); ++k)
    if (k->start == line.start && k->end == line.end) return k->text;
  // Kept while the lines asked about move forward: a walk asks about a few lines around each.
  constexpr std::size_t kKept = 16;
  if (known_.size() == kKept) known_.erase(known_.begin());
  known_.push_back({line.start, line.end, foldedLine(texts_, line, false).text});
  return known_.back().text;
}

Span CrossLines::sliceOf(const Line& line, std::size_t at) {
  std::size_t known = at;
  return {at, sliceEnd(texts_, at, line.end, known)};
}

const std::vector<CrossLines::Part>& CrossLines::after(const Line& line, std::size_t from) {
  if (partsOf_ == from) return parts_;
  partsOf_ = from;
  parts_.clear();
  const std::size_t until = joinsUntil(line);
  const std::string_view all = texts_.all();
  // Only the characters that a match may reach are counted, and looked for by the byte tests: a
  // window of whole lines took twice as long.
  std::size_t more = 0;
  if (from < line.end && reach_ > 1) {
    std::size_t stop = line.end;
    more = foldedAtLeast({from, line.end, line.end}, reach_ - 1, &stop);
    parts_.push_back({line, from, stop, more});
  }
  for (std::size_t at = line.next; more + 1 < reach_ && at < until && at < all.size();) {
    const Line next = lineFrom(texts_, at);
    std::size_t stop = next.end;
    const std::size_t count = foldedAtLeast(next, reach_ - 1 - more, &stop);
    parts_.push_back({next, next.start, stop, count});
    more += count;
    at = next.next;
  }
  return parts_;
}

Window CrossLines::window(const Line& line, const Span& slice, bool spans) {
  const Line cut{slice.start, slice.end, slice.end};
  Window w{spans ? foldedLine(texts_, cut, true) : Folded{foldedText(cut), {}}, 0, slice.end};
  w.first = w.folded.text.size();
  // No match starts in a slice that folds to nothing: what follows it, which may be all of a long
  // line, is not looked at.
  if (w.first == 0) return w;
  for (const Part& part : after(line, slice.end)) {
    const Line taken{part.start, part.end, part.end};
    if (spans) {
      const Folded f = foldedLine(texts_, taken, true);
      w.folded.text += f.text;
      w.folded.from.insert(w.folded.from.end(), f.from.begin(), f.from.end());
    } else if (part.start == part.line.start &&
               2 * (part.end - part.line.start) >= part.line.end - part.line.start) {
      // Most of the line: folded whole, and kept for when it is tested itself.
      w.folded.text += std::u32string_view(foldedText(part.line)).substr(0, part.count);
    } else {
      w.folded.text += foldedText(taken);
    }
    w.end = part.end;
  }
  return w;
}

std::size_t CrossLines::windowEnd(const Line& line, const Span& slice) {
  if (foldedAtLeast({slice.start, slice.end, slice.end}, 1) == 0) return slice.end;
  return windowEnd(line, slice.end);
}

std::size_t CrossLines::windowEnd(const Line& line, std::size_t from) {
  const std::vector<Part>& parts = after(line, from);
  return parts.empty() ? from : parts.back().end;
}

Line CrossLines::firstReaching(const Line& line, std::size_t before, std::size_t notBefore) {
  seek(line.start);
  // A match that starts in a line before and holds a character of `line` has before it the
  // folded characters of the lines between, and one at least of the line it starts in.
  Line first = line;
  std::size_t between = 0;
  while (first.start > std::max(bodyStart_, notBefore) && between + 1 <= before) {
    first = lineBefore(texts_, first);
    between += foldedAtLeast(first, before - between);
  }
  return first;
}

std::optional<Line> CrossLines::nextTested(Candidates& lines,
                                           const std::function<bool(std::string_view)>& mayHold) {
  while (tested_ >= upTo_) {
    const std::optional<Line> candidate = lines.next();
    if (!candidate) return std::nullopt;
    // A match through the key has before it the line's characters before the key.
    if (candidate->start > tested_ && back_ > 0) {
      const std::size_t inLine =
          foldedAtLeast({candidate->start, lines.keyAt(), lines.keyAt()}, back_);
      tested_ = std::max(tested_, firstReaching(*candidate, back_ - inLine, tested_).start);
    } else {
      tested_ = std::max(tested_, candidate->start);
    }
    upTo_ = candidate->next;
    // Most candidates are no hit, nor are the lines before them: told of them all at once, where
    // testing each line's window took three times as long as the search within lines.
    if (tested_ < candidate->start &&
        !mayHold(texts_.all().substr(tested_, windowEnd(*candidate) - tested_)))
      tested_ = upTo_;
  }
  const Line line = lineFrom(texts_, tested_);
  tested_ = line.next;
  return line;
}

std::vector<Span> CrossMarks::marks(CrossLines& lines, const Texts& texts, const Line& line) {
  std::vector<Span> parts;
  const std::string_view all = texts.all();
  for (Line j = lines.firstReaching(line, lines.reach() - 1);;) {
    auto at =
        std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.start == j.start; });
    if (at == kept_.end()) {
      kept_.push_back({j.start, startsIn_(j)});
      constexpr std::size_t kKept = 64;
      if (kept_.size() > kKept) kept_.erase(kept_.begin());
      at = kept_.end() - 1;
    }
    for (const Span& span : at->spans)
      if (const Span part{std::max(span.start, line.start), std::min(span.end, line.end)};
          part.start < part.end)
        parts.push_back(part);
    if (j.start >= line.start || j.next >= all.size()) break;
    j = lineFrom(texts, j.next);
  }
  return joined(std::move(parts));
}

}  // namespace tessivar
