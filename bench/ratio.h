// Runs the registered benchmarks and prints each one's time as a ratio against a reference
// benchmark of the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tessivar::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints time(ours) / time(reference) for each pair.
  void printRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const {
    std::printf("\n");
    for (const auto& [ours, reference] : pairs) {
      const auto a = times_.find(ours), b = times_.find(reference);
      if (a == times_.end() || b == times_.end()) continue;
      std::printf("%-24s %.3f x %s\n", ours.c_str(), a->second / b->second, reference.c_str());
    }
  }

 private:
  std::map<std::string, double> times_;
};

// Runs the benchmarks with the flags that follow the anthology's path in argv (argv[1]), then
// prints the ratios of `pairs`.
inline int runWithRatios(int argc, char** argv,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
  argv[1] = argv[0];
  --argc;
  ++argv;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(pairs);
  return 0;
}

}  // namespace tessivar::bench
