// Hit sources: the ways of draining a matcher that the dialogue pages through.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "search/matcher.h"

namespace tessivar {

enum class Order {
  kFile,  // as the matcher finds them, each as soon as it is found
  kBest,  // fewest differences first, file order among equals (every hit found first)
};

// The hits of one query, in the order asked for.
class Source {
 public:
  Source(std::unique_ptr<Matcher> matcher, Order order);
  // The next hit, or nullopt once there are no more.
  std::optional<Hit> next();
  const Matcher& matcher() const { return *matcher_; }

 private:
  std::unique_ptr<Matcher> matcher_;
  Order order_;
  std::vector<Hit> ranked_;  // kBest: every hit, sorted
  std::size_t taken_ = 0;
};

}  // namespace tessivar
