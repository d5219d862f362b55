#include "search/source.h"

#include <algorithm>

#include "fold/fold.h"

namespace tessivar {

Source::Source(std::unique_ptr<Matcher> matcher, Order order)
    : matcher_(std::move(matcher)), order_(order) {
  if (order_ != Order::kBest) return;
  while (std::optional<Hit> hit = matcher_->next()) ranked_.push_back(std::move(*hit));
  std::stable_sort(ranked_.begin(), ranked_.end(),
                   [](const Hit& a, const Hit& b) { return a.cost < b.cost; });
}

std::optional<Hit> Source::next() {
  if (order_ == Order::kFile) return matcher_->next();
  if (taken_ == ranked_.size()) return std::nullopt;
  return std::move(ranked_[taken_++]);
}

bool asksNothing(const std::string& entry, const Search& search) {
  if (entry.empty()) return true;
  return (search.loose || search.fuzzy) && folded(entry).empty();
}

Asks asks(const std::string& entry, const Search& search) {
  return asksNothing(entry, search) ? Asks::kNothing : Asks::kLines;
}

Source sourceFor(const Texts& texts, const Rarity& rarity, const std::string& entry,
                 const Search& search) {
  if (search.fuzzy) {
    // With no difference allowed every hit is as near as any: they come as they are found,
    // without holding them all first.
    const bool ranked = fuzzyBudget(folded(entry).size(), search.differences) > 0;
    return Source(fuzzyMatcher(texts, rarity, entry, search.differences),
                  ranked ? Order::kBest : Order::kFile);
  }
  if (search.loose) return Source(looseMatcher(texts, rarity, entry), Order::kFile);
  return Source(exactMatcher(texts, rarity, entry), Order::kFile);
}

}  // namespace tessivar
