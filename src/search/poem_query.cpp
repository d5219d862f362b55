// Poem-level search. A full scan for each word of a query would cost a whole scan for its
// commonest word, more than the target of one ripgrep run of it for two words; so only the
// rarest term is looked for in the whole text, and the others in the few poems that hold it.
#include "search/poem_query.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "search/forms.h"
#include "search/plan.h"

namespace tessivar {
namespace {

// What the plan tells of a word: how common it seems in the text (the commonness of its rarest
// character, 0 for one that the code page can't spell; the most for a word that may be pinyin,
// whose syllables stand for hundreds of characters each), and, for a word that is no pinyin, the
// spellings of each of its folded characters, one of which every stretch that holds it holds.
struct Planned {
  std::uint64_t common = std::numeric_limits<std::uint64_t>::max();
  std::optional<std::vector<std::vector<std::string>>> spellings;
};

Planned planned(const Texts& texts, const Rarity& rarity, const std::string& word) {
  std::vector<Lattice> forms = formsOf(word);
  Planned out;
  if (forms.size() != 1) return out;
  PositionSets sets = positionSets(forms, texts.codepage, rarity);
  for (std::size_t set = 0; set < sets.cost.size(); ++set)
    out.common = std::min(out.common, sets.spellings[set].empty() ? 0 : sets.cost[set]);
  out.spellings = std::move(sets.spellings);
  return out;
}

// Joins spans sorted by start into spans that do not overlap.
std::vector<Span> joined(std::vector<Span> spans) {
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

class PoemQuery : public Matcher {
 public:
  PoemQuery(const Texts& texts, const Rarity& rarity, const PoemIndex& poems,
            const std::vector<Term>& terms, const WordMatcher& inMode, bool fuzzy)
      : texts_(texts), poems_(poems) {
    std::uint64_t rarest = std::numeric_limits<std::uint64_t>::max();
    for (const Term& term : terms) {
      // Fields are looked for in their part of one line: as loose substrings, never across lines.
      Looked looked{
          term.field,
          term.field == Field::kAny ? inMode(term.text) : looseMatcher(texts, rarity, term.text),
          {}};
      Planned plan = planned(texts, rarity, term.text);
      // A fuzzy match may lack some of the word's characters.
      if (term.field == Field::kAny && !fuzzy) looked.spellings = std::move(plan.spellings);
      if (term.negated) {
        nots_.push_back(std::move(looked));
        continue;
      }
      if (!driver_ || plan.common < rarest) {
        rarest = plan.common;
        driver_ = terms_.size();
      }
      terms_.push_back(std::move(looked));
    }
  }

  std::optional<Hit> next() override {
    if (!driver_) return std::nullopt;
    for (;;) {
      // The lines of the poem found last that hold a term.
      while (line_ && line_->start < poems_.end(*poem_)) {
        const Line line = *line_;
        line_ = line.next < poems_.end(*poem_) ? std::optional(lineFrom(texts_, line.next))
                                               : std::nullopt;
        if (std::vector<Span> spans = marks(line); !spans.empty())
          return Hit{line, 0, std::move(spans)};
      }
      // The next poem that the rarest term is in and that qualifies.
      const std::optional<Hit> hit = terms_[*driver_].matcher->next();
      if (!hit) return std::nullopt;
      const std::size_t poem = poems_.poemAt(hit->line.start);
      if ((poem_ && poem <= *poem_) || !poems_.titled(poem)) continue;
      poem_ = poem;
      if (qualifies(poem)) line_ = lineFrom(texts_, poems_.start(poem));
    }
  }

  std::vector<Span> marks(const Line& line) const override {
    std::vector<Span> spans;
    for (const Looked& term : terms_) {
      std::vector<Span> more;
      if (term.field == Field::kAny)
        more = term.matcher->marks(line);
      else if (const std::optional<Line> part = partOf(line, term.field))
        more = term.matcher->marks(*part);
      spans.insert(spans.end(), more.begin(), more.end());
    }
    return joined(std::move(spans));
  }

 private:
  // A term and the matcher that looks for it.
  struct Looked {
    Field field;
    std::unique_ptr<Matcher> matcher;
    // For a word: the spellings of each of its characters, when every poem that holds it holds
    // one of each (not in fuzzy search, nor for pinyin).
    std::optional<std::vector<std::vector<std::string>>> spellings;
  };

  // The part of `line` that `field` (not kAny) names, as a line of its own, when `line` is the
  // title line of a titled poem.
  std::optional<Line> partOf(const Line& line, Field field) const {
    if (line.start >= poems_.size) return std::nullopt;
    const std::size_t poem = poems_.poemAt(line.start);
    if (!poems_.titled(poem) || poems_.start(poem) != line.start) return std::nullopt;
    const TitleParts parts = titleParts(texts_, line);
    const Span part = field == Field::kAuthor ? parts.author : parts.title;
    return Line{part.start, part.end, part.end};
  }

  // Whether `term` is in the titled poem `poem`.
  bool holds(std::size_t poem, const Looked& term) const {
    const Line title = lineFrom(texts_, poems_.start(poem));
    if (term.field != Field::kAny) return !term.matcher->marks(*partOf(title, term.field)).empty();
    // Most poems lack some character of the word: told by a byte search over the whole poem,
    // where folding each line of the poems of a rare word to look for a common one took a third
    // of the query's time.
    if (term.spellings &&
        !holdsEach(texts_.all().substr(poems_.start(poem), poems_.end(poem) - poems_.start(poem)),
                   *term.spellings))
      return false;
    for (Line line = title;; line = lineFrom(texts_, line.next)) {
      if (!term.matcher->marks(line).empty()) return true;
      if (line.next >= poems_.end(poem)) return false;
    }
  }

  bool qualifies(std::size_t poem) const {
    // Fields first, the driver's too: each is one short part of one line. The driver, a word, is
    // in the poem where it was found.
    for (const Looked& term : terms_)
      if (term.field != Field::kAny && !holds(poem, term)) return false;
    for (std::size_t t = 0; t < terms_.size(); ++t)
      if (terms_[t].field == Field::kAny && t != *driver_ && !holds(poem, terms_[t])) return false;
    return std::none_of(nots_.begin(), nots_.end(),
                        [&](const Looked& term) { return holds(poem, term); });
  }

  const Texts& texts_;
  const PoemIndex& poems_;
  std::vector<Looked> terms_;  // those not negated
  std::vector<Looked> nots_;
  std::optional<std::size_t> driver_;  // the term looked for in the whole text: terms_'s rarest
  std::optional<std::size_t> poem_;    // the last poem that the driver was found in
  std::optional<Line> line_;           // the next line of it to yield, when it qualifies
};

}  // namespace

std::unique_ptr<Matcher> poemMatcher(const Texts& texts, const Rarity& rarity,
                                     const PoemIndex& poems, const std::vector<Term>& terms,
                                     const WordMatcher& inMode, bool fuzzy) {
  return std::make_unique<PoemQuery>(texts, rarity, poems, terms, inMode, fuzzy);
}

}  // namespace tessivar
