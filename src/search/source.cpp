#include "search/source.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "fold/fold.h"
#include "search/folded_line.h"
#include "search/poem_query.h"
#include "search/query.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

// Whether the stored bytes [from, to) (from a character start) fold to nothing: converted 64 KiB
// at a time, in whole characters, up to the first that folds to one, as a title of hundreds of
// megabytes, converted and folded whole, took 900 MB.
bool foldsToNothing(const Texts& texts, std::size_t from, std::size_t to) {
  const std::string_view all = texts.all();
  std::string utf8;
  std::size_t known = from;
  while (from < to) {
    const std::size_t end = sliceEnd(texts, from, to, known);
    utf8.clear();
    texts.codepage.toUtf8(all.substr(from, end - from), utf8);
    for (std::size_t k = 0; k < utf8.size();)
      if (fold(utf8Next(utf8, k)) != kDropped) return false;
    from = end;
  }
  return true;
}

// A source with nothing to find.
class NoHits : public Matcher {
 public:
  std::optional<Hit> next() override { return std::nullopt; }
  std::vector<Span> marks(const Line&) const override { return {}; }
  std::optional<Measured> within(Span) const override { return std::nullopt; }
};

// The terms of `query` that ask something.
std::vector<Term> termsAsked(Query query, const Search& search) {
  std::vector<Term> terms = std::move(query.terms);
  std::erase_if(terms, [&](const Term& term) {
    return (search.loose || search.fuzzy || term.field != Field::kAny) && folded(term.text).empty();
  });
  // A term given twice asks nothing more, and each costs a matcher of its own (a pasted line of
  // one character ten thousand times took 770 MB). Told by a set: comparing each term with every
  // one kept took most of the 20 s of a pasted line of 40,000 words.
  std::vector<Term> once;
  std::unordered_set<std::string> seen;
  for (Term& term : terms) {
    std::string key = term.text;
    key += static_cast<char>('0' + static_cast<int>(term.field));
    key += term.negated ? '-' : '+';
    if (seen.insert(std::move(key)).second) once.push_back(std::move(term));
  }
  return once;
}

Asks asksOf(const std::vector<Term>& terms) {
  if (terms.empty()) return Asks::kNothing;
  const auto positive =
      std::count_if(terms.begin(), terms.end(), [](const Term& term) { return !term.negated; });
  if (positive == 0) return Asks::kNoWord;
  const bool poems = positive > 1 || std::any_of(terms.begin(), terms.end(), [](const Term& term) {
                       return term.negated || term.field != Field::kAny;
                     });
  return poems ? Asks::kPoems : Asks::kLines;
}

// Whether `entry` asks for nothing in the default dialogue's reading: it is empty or, in loose
// and fuzzy search, folds to nothing.
bool asksNothing(const std::string& entry, const Search& search) {
  if (entry.empty()) return true;
  return (search.loose || search.fuzzy) && folded(entry).empty();
}

}  // namespace

TitleRank titleRank(const Texts& texts, const PoemIndex& poems, const Matcher& matcher,
                    const Hit& hit) {
  const TitleRank none{TitleHit::kNone, hit.cost};
  if (hit.line.start >= poems.size) return none;
  const std::size_t poem = poems.poemAt(hit.line.start);
  if (!poems.titled(poem) || poems.start(poem) != hit.line.start) return none;
  // The hit's own match may run on into the author, where it is nearest, or start before the
  // title: it is not what ranks the title.
  const Span title = titleParts(texts, hit.line).title;
  const std::optional<Measured> match = matcher.within(title);
  if (!match) return none;
  if (!foldsToNothing(texts, title.start, match->span.start))
    return {TitleHit::kInTitle, match->cost};
  return {foldsToNothing(texts, match->span.end, title.end) ? TitleHit::kWholeTitle
                                                            : TitleHit::kTitleStart,
          match->cost};
}

Source::Source(std::unique_ptr<Matcher> matcher, Order order)
    : matcher_(std::move(matcher)), order_(order) {
  if (order_ != Order::kBest) return;
  while (std::optional<Hit> hit = matcher_->next()) ranked_.push_back(std::move(*hit));
  std::stable_sort(ranked_.begin(), ranked_.end(),
                   [](const Hit& a, const Hit& b) { return a.cost < b.cost; });
}

Source::Source(std::unique_ptr<Matcher> matcher, const Texts& texts, const PoemIndex& poems)
    : matcher_(std::move(matcher)), order_(Order::kTitlesFirst), texts_(&texts) {
  std::vector<TitleRank> ranks;  // of each title hit in ranked_
  while (std::optional<Hit> hit = matcher_->next()) {
    if (const TitleRank rank = titleRank(texts, poems, *matcher_, *hit);
        rank.grade != TitleHit::kNone) {
      ranks.push_back(rank);
      ranked_.push_back(std::move(*hit));
      continue;
    }
    // The index holds no text over 4 GiB: its offsets fit in 32 bits.
    kept_.push_back({static_cast<std::uint32_t>(hit->line.start),
                     static_cast<std::uint32_t>(spans_.size()),
                     static_cast<std::uint32_t>(hit->spans.size()), hit->cost});
    for (const Span& span : hit->spans)
      spans_.emplace_back(static_cast<std::uint32_t>(span.start),
                          static_cast<std::uint32_t>(span.end));
  }
  std::vector<std::size_t> order(ranked_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
  std::vector<Hit> sorted;
  sorted.reserve(order.size());
  for (const std::size_t i : order) sorted.push_back(std::move(ranked_[i]));
  ranked_ = std::move(sorted);
  const auto cheaper = [](const Kept& a, const Kept& b) { return a.cost < b.cost; };
  if (!std::is_sorted(kept_.begin(), kept_.end(), cheaper))
    std::stable_sort(kept_.begin(), kept_.end(), cheaper);
}

std::optional<Hit> Source::next() {
  if (order_ == Order::kFile) return matcher_->next();
  if (taken_ < ranked_.size()) return std::move(ranked_[taken_++]);
  if (keptTaken_ == kept_.size()) return std::nullopt;
  const Kept& kept = kept_[keptTaken_++];
  Hit hit{lineFrom(*texts_, kept.line), kept.cost, {}};
  hit.spans.reserve(kept.count);
  for (std::uint32_t s = kept.spans; s < kept.spans + kept.count; ++s)
    hit.spans.push_back({spans_[s].first, spans_[s].second});
  return hit;
}

Asks asks(const std::string& entry, const Search& search) {
  if (!search.poems) return asksNothing(entry, search) ? Asks::kNothing : Asks::kLines;
  Query query = parseQuery(entry);
  if (query.bare || emptyField(query)) return Asks::kNoValue;
  return asksOf(termsAsked(std::move(query), search));
}

std::unique_ptr<Matcher> matcherFor(const Texts& texts, const Rarity& rarity,
                                    const std::string& entry, const Search& search) {
  const auto inMode = [&](const std::string& word, Walk walk) {
    if (search.fuzzy)
      return fuzzyMatcher(texts, rarity, word, search.differences, walk, search.poems, search.stop);
    if (search.loose) return looseMatcher(texts, rarity, word, walk, search.poems, search.stop);
    return exactMatcher(texts, rarity, word);
  };
  if (!search.poems) return asksNothing(entry, search) ? nullptr : inMode(entry, Walk::kChosen);
  Query query = parseQuery(entry);
  if (query.bare || emptyField(query)) return nullptr;
  std::vector<Term> terms = termsAsked(std::move(query), search);
  switch (asksOf(terms)) {
    case Asks::kLines:
      return inMode(
          std::find_if(terms.begin(), terms.end(), [](const Term& term) { return !term.negated; })
              ->text,
          Walk::kChosen);
    case Asks::kPoems:
      return poemMatcher(texts, rarity, *search.poems, terms, inMode, search.fuzzy, search.stop);
    case Asks::kNothing:
    case Asks::kNoWord:
    case Asks::kNoValue:
      break;
  }
  return nullptr;
}

Source sourceFor(const Texts& texts, const Rarity& rarity, const std::string& entry,
                 const Search& search) {
  std::unique_ptr<Matcher> matcher = matcherFor(texts, rarity, entry, search);
  if (!matcher) return Source(std::make_unique<NoHits>(), Order::kFile);
  if (search.poems) {
    if (asks(entry, search) == Asks::kLines)
      return Source(std::move(matcher), texts, *search.poems);
    return Source(std::move(matcher), Order::kFile);
  }
  // With no difference allowed every hit is as near as any: they come as they are found, without
  // holding them all first.
  const bool ranked = search.fuzzy && fuzzyBudget(folded(entry).size(), search.differences) > 0;
  return Source(std::move(matcher), ranked ? Order::kBest : Order::kFile);
}

}  // namespace tessivar
