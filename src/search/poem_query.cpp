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
  std::size_t rarest = 0;  // the set of the rarest character, when there are spellings
};

Planned planned(const Texts& texts, const Rarity& rarity, const std::string& word) {
  std::vector<Lattice> forms = formsOf(word);
  Planned out;
  if (forms.size() != 1) return out;
  PositionSets sets = positionSets(forms, texts.codepage, rarity);
  for (std::size_t set = 0; set < sets.cost.size(); ++set)
    if (const std::uint64_t cost = sets.spellings[set].empty() ? 0 : sets.cost[set];
        cost < out.common) {
      out.common = cost;
      out.rarest = set;
    }
  out.spellings = std::move(sets.spellings);
  return out;
}

class PoemQuery : public Matcher {
 public:
  PoemQuery(const Texts& texts, const Rarity& rarity, const PoemIndex& poems,
            const std::vector<Term>& terms, const WordMatcher& inMode, bool fuzzy,
            const std::atomic<bool>* stop)
      : texts_(texts), poems_(poems), stop_(stop) {
    std::uint64_t rarest = std::numeric_limits<std::uint64_t>::max();
    std::vector<const Term*> looking, notLooking;  // of terms_ and nots_
    for (const Term& term : terms) {
      Looked looked{term.field, nullptr, {}, {}};
      Planned plan = planned(texts, rarity, term.text);
      // A field of text that is no pinyin is found in the title lines that hold its rarest
      // character, a word in any line by its matcher.
      // (One that the code page can't spell is left to its matcher, which finds it nowhere.)
      if (term.field != Field::kAny && plan.spellings && plan.rarest < plan.spellings->size() &&
          !(*plan.spellings)[plan.rarest].empty())
        looked.keys = (*plan.spellings)[plan.rarest];
      // A fuzzy match may lack some of the word's characters; a field is loose.
      if (term.field != Field::kAny || !fuzzy) looked.spellings = std::move(plan.spellings);
      if (term.negated) {
        nots_.push_back(std::move(looked));
        notLooking.push_back(&term);
        continue;
      }
      if (!driver_ || plan.common < rarest) {
        rarest = plan.common;
        driver_ = terms_.size();
      }
      terms_.push_back(std::move(looked));
      looking.push_back(&term);
    }
    // Only the driver's matcher walks the text, unless its keys are found by a scan of their own:
    // the others are asked for marks in the poems it is found in.
    const auto make = [&](Looked& looked, const Term& term, bool walks) {
      const Walk walk = walks ? Walk::kChosen : Walk::kNone;
      // Fields are looked for in their part of one line: as loose substrings, never across lines.
      looked.matcher = term.field == Field::kAny
                           ? inMode(term.text, walk)
                           : looseMatcher(texts, rarity, term.text, walk, nullptr, stop);
    };
    for (std::size_t t = 0; t < terms_.size(); ++t)
      make(terms_[t], *looking[t], t == driver_ && !terms_[t].keys);
    for (std::size_t t = 0; t < nots_.size(); ++t) make(nots_[t], *notLooking[t], false);
    if (driver_ && terms_[*driver_].keys) {
      const std::vector<std::string>& keys = *terms_[*driver_].keys;
      keys_.emplace(prepareAll({keys.begin(), keys.end()}, rarity, texts.codepage));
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
        if (std::vector<Span> spans = marksIn(line, line.start == poems_.start(*poem_));
            !spans.empty())
          return Hit{line, 0, std::move(spans)};
      }
      // The next poem that the rarest term is in and that qualifies.
      // The driver's matcher stops by itself; a field's keys are found by a scan of their own.
      if (stop_ && stop_->load(std::memory_order_relaxed)) return std::nullopt;
      const std::optional<std::size_t> poem = driverPoem();
      if (!poem) return std::nullopt;
      if (poem_ && *poem <= *poem_) continue;
      poem_ = poem;
      if (qualifies(*poem)) line_ = lineFrom(texts_, poems_.start(*poem));
    }
  }

  std::vector<Span> marks(const Line& line) const override {
    if (line.start >= poems_.size) return marksIn(line, false);
    const std::size_t poem = poems_.poemAt(line.start);
    return marksIn(line, poems_.titled(poem) && poems_.start(poem) == line.start);
  }

  std::optional<Measured> within(Span) const override { return std::nullopt; }

 private:
  // A term and the matcher that looks for it.
  struct Looked {
    Field field;
    std::unique_ptr<Matcher> matcher;
    // The spellings of each of its characters, when every poem that holds a word holds one of
    // each, and every part that holds a field (not for a word in fuzzy search, nor for pinyin).
    std::optional<std::vector<std::vector<std::string>>> spellings;
    // For a field that is no pinyin: the spellings of its rarest character.
    std::optional<std::vector<std::string>> keys;
  };

  // The part of `title`, the title line of a titled poem, that `field` (not kAny) names, as a
  // line of its own.
  Line partOf(const Line& title, Field field) const {
    const TitleParts parts = titleParts(texts_, title);
    const Span part = field == Field::kAuthor ? parts.author : parts.title;
    return Line{part.start, part.end, part.end};
  }

  // What marks(line) gives, `title` saying whether `line` is the title line of a titled poem.
  std::vector<Span> marksIn(const Line& line, bool title) const {
    std::vector<Span> spans;
    for (const Looked& term : terms_) {
      std::vector<Span> more;
      if (term.field == Field::kAny) {
        if (touches(line, term)) more = term.matcher->marks(line);
      } else if (title) {
        more = term.matcher->marks(partOf(line, term.field));
      }
      spans.insert(spans.end(), more.begin(), more.end());
    }
    return joined(std::move(spans));
  }

  // The poem of the next line that the driver is found in, or nullopt when there is none. A
  // field with keys is found in a title line that holds a key; the rest of that line's poem is
  // passed over, as a field is in its title line alone.
  std::optional<std::size_t> driverPoem() {
    const Looked& driver = terms_[*driver_];
    const std::string_view all = texts_.all();
    for (;;) {
      if (!keys_) {
        const std::optional<Hit> hit = driver.matcher->next();
        if (!hit) return std::nullopt;
        const std::size_t poem = poems_.poemAt(hit->line.start);
        // A field is in no line but the title line, which comes before any other of its poem.
        if (driver.field != Field::kAny && hit->line.start != poems_.start(poem)) continue;
        return poem;
      }
      if (from_ >= poems_.size || keys_->texts.empty()) return std::nullopt;
      const Found found = findAny(all, *keys_, from_);
      if (found.at == std::string_view::npos || found.at >= poems_.size) {
        from_ = poems_.size;
        return std::nullopt;
      }
      const std::size_t poem = poemFrom(found.at);
      from_ = poems_.end(poem);
      fromPoem_ = poem + 1;
      if (poems_.titled(poem) && found.at < lineFrom(texts_, poems_.start(poem)).end) return poem;
    }
  }

  // The poem that holds the byte at `at` (< the text's size, at or after from_), looked for from
  // the poem at from_ on: a rare key is a few poems on, and a search of the whole index for
  // each of a common one's took a sixth of the query's time.
  std::size_t poemFrom(std::size_t at) const {
    const std::vector<std::uint32_t>& starts = poems_.starts;
    const auto first = starts.begin() + static_cast<std::ptrdiff_t>(fromPoem_);
    constexpr std::ptrdiff_t kNear = 16;
    const auto near = starts.end() - first > kNear ? first + kNear : starts.end();
    auto past = std::upper_bound(first, near, at);
    if (past == near) past = std::upper_bound(near, starts.end(), at);
    return static_cast<std::size_t>(past - starts.begin()) - 1;
  }

  // Whether `line` may hold some of a match of the word `term`: a spelling of one of its
  // characters, at least (a match may run across line breaks, with only one in this line).
  // Folding every line of the poems shown, for each word, took most of a query of two common
  // words.
  bool touches(const Line& line, const Looked& term) const {
    // A word of punctuation alone, looked for as typed, has no characters to tell.
    if (!term.spellings || term.spellings->empty()) return true;
    const std::string_view text = texts_.all().substr(line.start, line.end - line.start);
    return std::any_of(term.spellings->begin(), term.spellings->end(), [&](const auto& each) {
      return std::any_of(each.begin(), each.end(), [&](const std::string& spelling) {
        return text.find(spelling) != std::string_view::npos;
      });
    });
  }

  // Whether `term` is in the poem `poem`: a field only in a titled poem's title line.
  bool holds(std::size_t poem, const Looked& term) const {
    const Line title = lineFrom(texts_, poems_.start(poem));
    if (term.field != Field::kAny) {
      if (!poems_.titled(poem)) return false;
      // Most title lines that hold a field's rarest character lack another: told without
      // finding their parts or converting and folding them.
      const auto lacks = [&](const Line& line) {
        return term.spellings &&
               !holdsEach(texts_.all().substr(line.start, line.end - line.start), *term.spellings);
      };
      if (lacks(title)) return false;
      const Line part = partOf(title, term.field);
      return !lacks(part) && !term.matcher->marks(part).empty();
    }
    // Most poems lack some character of the word: told by a byte search over the whole poem,
    // where folding each line of the poems of a rare word to look for a common one took a third
    // of the query's time.
    if (term.spellings &&
        !holdsEach(texts_.all().substr(poems_.start(poem), poems_.end(poem) - poems_.start(poem)),
                   *term.spellings))
      return false;
    for (Line line = title;; line = lineFrom(texts_, line.next)) {
      if (touches(line, term) && !term.matcher->marks(line).empty()) return true;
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
  const std::atomic<bool>* stop_;
  std::optional<std::size_t> driver_;  // the term looked for in the whole text: terms_'s rarest
  std::optional<std::size_t> poem_;    // the last poem that the driver was found in
  std::optional<Line> line_;           // the next line of it to yield, when it qualifies
  // When the driver is a field with keys: the keys prepared, and where to look for them next.
  std::optional<Needles> keys_;
  std::size_t from_ = 0;
  std::size_t fromPoem_ = 0;  // the poem that starts at from_
};

}  // namespace

std::unique_ptr<Matcher> poemMatcher(const Texts& texts, const Rarity& rarity,
                                     const PoemIndex& poems, const std::vector<Term>& terms,
                                     const WordMatcher& inMode, bool fuzzy,
                                     const std::atomic<bool>* stop) {
  return std::make_unique<PoemQuery>(texts, rarity, poems, terms, inMode, fuzzy, stop);
}

}  // namespace tessivar
