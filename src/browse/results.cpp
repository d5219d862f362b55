#include "browse/results.h"

#include <algorithm>
#include <utility>

namespace tessivar {

// The poems found so far and their hits, each poem ranked by its first hit in the order that
// Order::kTitlesFirst gives the hits: the sorted list is made only when asked for, by merging
// the poems found since into the last one.
class Searcher::Ranking {
 public:
  // `titlesFirst`: rank as Order::kTitlesFirst the hits of `matcher` (which must outlive it, and
  // is asked from the same thread), else in file order (Asks::kPoems).
  Ranking(const Texts& texts, const PoemIndex& poems, const Matcher& matcher, bool titlesFirst)
      : texts_(texts),
        poems_(poems),
        matcher_(matcher),
        titlesFirst_(titlesFirst),
        slotOf_(poems.count(), 0) {}

  void add(const Hit& hit) {
    const std::size_t poem = poems_.poemAt(hit.line.start);
    if (!poems_.titled(poem)) return;
    const std::uint64_t key = keyOf(hit);
    std::uint32_t& slot = slotOf_[poem];
    if (slot == 0) {
      found_.push_back({key, static_cast<std::uint32_t>(poem), 1});
      slot = static_cast<std::uint32_t>(found_.size());
      return;
    }
    Found& found = found_[slot - 1];
    ++found.hits;
    if (key < found.key) {
      found.key = key;
      moved_ |= slot - 1 < ordered_;
    }
  }

  std::size_t size() const { return found_.size(); }

  // The poems found so far, in order.
  std::vector<Listed> listed() {
    const auto sooner = [this](std::uint32_t a, std::uint32_t b) {
      return found_[a].key < found_[b].key;
    };
    const auto from = static_cast<std::uint32_t>(moved_ ? 0 : ordered_);
    std::vector<std::uint32_t> fresh;
    fresh.reserve(found_.size() - from);
    for (std::uint32_t slot = from; slot < found_.size(); ++slot) fresh.push_back(slot);
    std::sort(fresh.begin(), fresh.end(), sooner);
    if (moved_) {
      order_ = std::move(fresh);
    } else {
      std::vector<std::uint32_t> merged(order_.size() + fresh.size());
      std::merge(order_.begin(), order_.end(), fresh.begin(), fresh.end(), merged.begin(), sooner);
      order_ = std::move(merged);
    }
    ordered_ = found_.size();
    moved_ = false;
    std::vector<Listed> listed;
    listed.reserve(order_.size());
    for (const std::uint32_t slot : order_)
      listed.push_back({found_[slot].poem, found_[slot].hits});
    return listed;
  }

 private:
  // A hit's rank: titleRank()'s, then where it is (each poem's hits have lines of their own, so
  // no two poems rank alike).
  std::uint64_t keyOf(const Hit& hit) const {
    if (!titlesFirst_) return hit.line.start;
    const TitleRank rank = titleRank(texts_, poems_, matcher_, hit);
    const auto group = static_cast<std::uint64_t>(rank.grade);
    const std::uint64_t cost = std::min<std::uint64_t>(rank.cost, 0xFFFF);
    return group << 48 | cost << 32 | hit.line.start;
  }

  struct Found {
    std::uint64_t key;  // of its soonest hit
    std::uint32_t poem;
    std::uint32_t hits;
  };

  const Texts& texts_;
  const PoemIndex& poems_;
  const Matcher& matcher_;
  bool titlesFirst_;
  std::vector<std::uint32_t> slotOf_;  // by poem: its place in found_, plus one; 0 for none
  std::vector<Found> found_;           // as found
  std::vector<std::uint32_t> order_;   // the places in found_ of the first ordered_, in order
  std::size_t ordered_ = 0;
  bool moved_ = false;  // a poem in order_ has a sooner hit since: order_ is to be sorted anew
};

Searcher::Searcher(const Texts& texts, const Rarity& rarity, const PoemIndex& poems,
                   std::function<void()> changed)
    : texts_(texts),
      rarity_(rarity),
      poems_(poems),
      changed_(std::move(changed)),
      results_(std::make_shared<Results>()),
      thread_([this] { run(); }) {}

Searcher::~Searcher() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    abandon_.store(true);
  }
  asked_.notify_one();
  thread_.join();
}

std::uint64_t Searcher::look(std::string entry, Search search) {
  std::uint64_t number;
  {
    const std::lock_guard lock(mutex_);
    number = ++looks_;
    next_ = Asked{std::move(entry), search, number};
    abandon_.store(true);
  }
  asked_.notify_one();
  return number;
}

std::shared_ptr<const Results> Searcher::results() const {
  const std::lock_guard lock(mutex_);
  if (failed_) std::rethrow_exception(failed_);
  return results_;
}

void Searcher::run() {
  for (;;) {
    Asked asked;
    {
      std::unique_lock lock(mutex_);
      asked_.wait(lock, [this] { return closing_ || next_; });
      if (closing_) return;
      asked = std::move(*next_);
      next_.reset();
      // Only a look() sets it again, with the lock held: set, it means a newer entry waits.
      abandon_.store(false);
    }
    // Thrown on the thread, an exception would end the program by std::terminate() with the
    // terminal still raw: it is handed to the loop, which gives the terminal back as it unwinds.
    try {
      find(asked);
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        failed_ = std::current_exception();
      }
      if (changed_) changed_();
      return;
    }
  }
}

void Searcher::find(const Asked& asked) {
  Search search = asked.search;
  search.poems = &poems_;
  search.stop = &abandon_;
  auto results = std::make_shared<Results>();
  results->entry = asked.number;
  results->asks = asks(asked.entry, search);
  if (results->asks == Asks::kNothing) {
    for (std::size_t poem = 0; poem < poems_.count(); ++poem)
      if (poems_.titled(poem)) results->poems.push_back({static_cast<std::uint32_t>(poem), 0});
  }
  std::unique_ptr<Matcher> matcher;
  if (results->asks == Asks::kLines || results->asks == Asks::kPoems)
    matcher = matcherFor(texts_, rarity_, asked.entry, search);
  if (!matcher) return publish(std::move(results));

  using Clock = std::chrono::steady_clock;
  Ranking ranking(texts_, poems_, *matcher, results->asks == Asks::kLines);
  Clock::time_point due = Clock::now() + kEvery;
  bool shown = false;
  const auto snapshot = [&](bool done) {
    auto now = std::make_shared<Results>();
    now->entry = results->entry;
    now->asks = results->asks;
    now->poems = ranking.listed();
    now->done = done;
    return now;
  };
  while (const std::optional<Hit> hit = matcher->next()) {
    if (abandon_.load(std::memory_order_relaxed)) return;
    ranking.add(*hit);
    if ((!shown && ranking.size() >= kScreenful) || Clock::now() >= due) {
      publish(snapshot(false));
      shown = true;
      due = Clock::now() + kEvery;
    }
  }
  // A matcher stopped by abandon_ ends as if there were no more hits.
  if (abandon_.load()) return;
  std::shared_ptr<Results> last = snapshot(true);
  last->marker = std::move(matcher);
  publish(std::move(last));
}

void Searcher::publish(std::shared_ptr<const Results> results) {
  {
    const std::lock_guard lock(mutex_);
    if (next_ || closing_) return;
    results_ = std::move(results);
  }
  if (changed_) changed_();
}

}  // namespace tessivar
