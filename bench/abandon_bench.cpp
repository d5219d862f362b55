// How long a search keeps the CPU once the full-screen reader has abandoned it (a key typed while
// it runs), against how long the whole search takes: draining the matcher on a thread of its own
// that looks at a flag between hits, the flag set some milliseconds in; once with the matcher
// given that flag as its stop (Search::stop), once without, when only the hit that next() finds
// returns to it. Beside them, how long the reader's Searcher takes from look() to its results
// being done, against draining the Source that `tessivar -t` drains for the same list.
// Each figure is the median of five runs.
// usage: abandon_bench ANTHOLOGY [MILLISECONDS]   (the anthology in GBK; the flag set after 5 ms)
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "anthology/poem_index.h"
#include "anthology/read.h"
#include "browse/results.h"
#include "search/source.h"
#include "text/width.h"

namespace {

using Clock = std::chrono::steady_clock;

// Drains the matcher of `entry`, abandoned after `after` (never, when zero): returns the
// milliseconds from the flag being set to the drain ending, or the whole drain when never set.
double drain(const tessivar::Texts& texts, const tessivar::Rarity& rarity, const std::string& entry,
             tessivar::Search search, bool stopInMatcher, std::chrono::milliseconds after) {
  std::atomic<bool> abandon{false};
  if (stopInMatcher) search.stop = &abandon;
  std::unique_ptr<tessivar::Matcher> matcher = tessivar::matcherFor(texts, rarity, entry, search);
  if (!matcher) return 0;
  const Clock::time_point start = Clock::now();
  std::atomic<bool> ended{false};
  Clock::time_point end;
  std::thread walk([&] {
    while (matcher->next())
      if (abandon.load(std::memory_order_relaxed)) break;
    end = Clock::now();
    ended = true;
  });
  if (after.count() == 0) {
    walk.join();
    return std::chrono::duration<double, std::milli>(end - start).count();
  }
  std::this_thread::sleep_for(after);
  const Clock::time_point set = Clock::now();
  abandon = true;
  walk.join();
  return end > set ? std::chrono::duration<double, std::milli>(end - set).count() : 0.0;
}

// The milliseconds from searcher.look(entry, search) to its results being done.
double searched(tessivar::Searcher& searcher, std::mutex& mutex, std::condition_variable& changed,
                const std::string& entry, const tessivar::Search& search) {
  const Clock::time_point start = Clock::now();
  const std::uint64_t number = searcher.look(entry, search);
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] {
    const std::shared_ptr<const tessivar::Results> results = searcher.results();
    return results->entry == number && results->done;
  });
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The milliseconds that draining sourceFor(entry) takes.
double sourced(const tessivar::Texts& texts, const tessivar::Rarity& rarity,
               const std::string& entry, const tessivar::Search& search) {
  const Clock::time_point start = Clock::now();
  tessivar::Source source = tessivar::sourceFor(texts, rarity, entry, search);
  while (source.next()) {
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of five drains.
double median(const std::function<double()>& once) {
  std::array<double, 5> times;
  for (double& time : times) time = once();
  std::sort(times.begin(), times.end());
  return times[2];
}

// `text` (UTF-8) padded with spaces to `width` columns.
std::string padded(const std::string& text, std::size_t width) {
  const std::size_t columns = tessivar::columnsOf(text);
  return text + std::string(columns < width ? width - columns : 0, ' ');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: abandon_bench ANTHOLOGY [MILLISECONDS]\n";
    return 2;
  }
  const std::chrono::milliseconds after(argc > 2 ? std::atoi(argv[2]) : 5);
  const tessivar::Read loaded = tessivar::read(argv[1], tessivar::defaultCodepage());
  if (!loaded.texts) {
    std::cerr << "could not load " << argv[1] << "\n";
    return 1;
  }
  const tessivar::Texts& texts = *loaded.texts;
  const std::optional<tessivar::PoemIndex> poems = tessivar::indexPoems(texts);
  const tessivar::Rarity rarity = tessivar::rarityOf(texts.all());
  struct Case {
    const char* entry;
    bool loose, fuzzy;
  };
  const Case cases[] = {
      {"一", false, false},
      {"电脑手机", false, false},
      {"明月", true, false},
      {"电脑手机", true, false},
      {"chuang qian ming yue guang", true, false},
      {"yi yi", true, false},
      {"明月 故乡 -李白", true, false},
      {"静夜思", true, true},
      {"电脑手机上网络", true, true},
      {"床前明月光疑是地上霜", true, true},
  };
  std::mutex mutex;
  std::condition_variable changed;
  tessivar::Searcher searcher(texts, rarity, *poems, [&] {
    const std::lock_guard lock(mutex);
    changed.notify_all();
  });
  std::printf("%s %-6s %10s %14s %14s %8s %12s %10s %8s\n", padded("entry", 28).c_str(), "mode",
              "whole ms", "no stop ms", "stop ms", "ratio", "searcher ms", "source ms", "ratio");
  for (const Case& c : cases) {
    tessivar::Search search;
    search.loose = c.loose;
    search.fuzzy = c.fuzzy;
    search.poems = &*poems;
    const double whole = median([&] { return drain(texts, rarity, c.entry, search, false, {}); });
    const double without =
        median([&] { return drain(texts, rarity, c.entry, search, false, after); });
    const double with = median([&] { return drain(texts, rarity, c.entry, search, true, after); });
    const double listed =
        median([&] { return searched(searcher, mutex, changed, c.entry, search); });
    const double source = median([&] { return sourced(texts, rarity, c.entry, search); });
    std::printf("%s %-6s %10.1f %14.2f %14.2f %8.3f %12.1f %10.1f %8.3f\n",
                padded(c.entry, 28).c_str(),
                c.fuzzy   ? "-Z"
                : c.loose ? "-l"
                          : "exact",
                whole, without, with, whole > 0 ? with / whole : 0.0, listed, source,
                source > 0 ? listed / source : 0.0);
  }
  std::printf(
      "(no stop / stop ms: from the flag being set, %lld ms in, to the search's end; "
      "ratio: stop ms / whole ms; searcher ms: from look() to its results done; source ms: "
      "draining sourceFor() as -t does; ratio: searcher ms / source ms)\n",
      static_cast<long long>(after.count()));
}
