#include "search/source.h"

#include <algorithm>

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

}  // namespace tessivar
