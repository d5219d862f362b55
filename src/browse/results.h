// The search behind the full-screen reader: the poems that the entry being typed finds, looked
// for on a thread of its own, so that a key is answered at once and the list fills in as they
// come.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "anthology/poem_index.h"
#include "anthology/texts.h"
#include "search/find.h"
#include "search/source.h"

namespace tessivar {

// A poem in the list: its index in the PoemIndex, and how many hit lines it holds.
struct Listed {
  std::uint32_t poem;
  std::uint32_t hits;

  friend bool operator==(const Listed&, const Listed&) = default;
};

// What one look() has found so far.
struct Results {
  std::uint64_t entry = 0;  // the number that look() gave; 0 before any
  Asks asks = Asks::kNothing;
  // The titled poems found, in the order of `tessivar -t -q ENTRY` in the same mode: those of a
  // title hit first, then fewest differences first, then in file order (Order::kTitlesFirst;
  // for Asks::kPoems file order). Hits are lines, as -t tallies them. For an entry that asks for
  // nothing, every titled poem in file order with no hits; for one of NOT words alone, none.
  std::vector<Listed> poems;
  bool done = true;  // every hit is counted: the list is whole, and in its final order
  // With `done`, the matcher that found the hits, which the search no longer uses: to mark them
  // in a shown poem (Matcher::marks), from one thread at a time. nullptr for an entry that asks
  // for nothing, and before `done`.
  std::shared_ptr<Matcher> marker;
};

// Runs one search at a time on a thread of its own. Every member may be called from any thread.
class Searcher {
 public:
  // `texts`, `rarity` and `poems` must outlive the searcher. `changed` (which may be empty) is
  // called on the search thread each time results() has newer results, until the destructor
  // returns: it should only wake whoever shows them.
  Searcher(const Texts& texts, const Rarity& rarity, const PoemIndex& poems,
           std::function<void()> changed);
  // Stops the search under way, and the thread.
  ~Searcher();
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // Starts looking for `entry` (UTF-8) as `search` says (its poems and stop are the searcher's
  // own, whatever they are set to): whatever search runs is abandoned, without waiting for it.
  // Returns the number its results will bear, greater than any before.
  std::uint64_t look(std::string entry, Search search);

  // The newest results published, never null (before any look(), none found and done). Those of
  // a look() come first once a screenful of poems is found (kScreenful), kEvery has passed since
  // it started, or the search ends, whichever is first; then at most every kEvery while it runs,
  // and once it ends. Until then the results are an earlier look()'s; those of an abandoned
  // search are not published once a newer look() is asked for. Once a search has thrown (run out
  // of memory: std::bad_alloc), it throws that instead, and nothing more is looked for.
  std::shared_ptr<const Results> results() const;

  static constexpr std::size_t kScreenful = 64;
  static constexpr std::chrono::milliseconds kEvery{30};

 private:
  struct Asked {
    std::string entry;
    Search search;
    std::uint64_t number;
  };
  class Ranking;

  void run();
  void find(const Asked& asked);
  // Makes `results` the newest, unless a newer look() has been asked for; then calls changed_.
  void publish(std::shared_ptr<const Results> results);

  const Texts& texts_;
  const Rarity& rarity_;
  const PoemIndex& poems_;
  std::function<void()> changed_;

  mutable std::mutex mutex_;
  std::condition_variable asked_;
  std::optional<Asked> next_;  // asked for and not yet taken up by the thread
  std::uint64_t looks_ = 0;
  bool closing_ = false;
  std::shared_ptr<const Results> results_;
  std::exception_ptr failed_;  // what a search threw
  // Set when a newer look() or the destructor abandons the search under way: the matchers look
  // at it (Search::stop).
  std::atomic<bool> abandon_{false};

  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace tessivar
