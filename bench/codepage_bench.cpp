// The checking pass against iconv decoding the same bytes, on an anthology.
// usage: codepage_bench ANTHOLOGY [benchmark flags]
#include <iconv.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/codepage.h"
#include "ratio.h"

namespace {

// Filled by main() before the benchmarks run, so that reading the file is not timed and both
// passes see the same bytes.
std::string bytes;

void check(benchmark::State& state) {
  const tessivar::Codepage gbk = *tessivar::codepageNamed("gbk");
  // Encoded once outside the timed loop, which then measures check() alone.
  const std::string mark = *gbk.encode("第");
  std::vector<std::size_t> marked, respelled;
  for (auto _ : state) {
    // clear() keeps the vectors' capacity, so later iterations can reuse the memory of the first.
    marked.clear();
    respelled.clear();
    benchmark::DoNotOptimize(gbk.check(bytes, mark, marked, respelled));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void decodeIconv(benchmark::State& state) {
  // No GBK byte yields more than three bytes of UTF-8 (a two-byte character makes at most three),
  // so the output can't run out of room.
  const std::size_t bound = 3 * bytes.size() + 4;
  const auto out = std::make_unique_for_overwrite<char[]>(bound);
  iconv_t cd = iconv_open("UTF-8", "GBK");
  for (auto _ : state) {
    // iconv() advances both pointers and lowers both counts, so each iteration sets them afresh.
    char* src = bytes.data();
    std::size_t left = bytes.size();
    char* dst = out.get();
    std::size_t room = bound;
    // Null buffers put the descriptor back in its initial state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(iconv(cd, &src, &left, &dst, &room));
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(check)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeIconv)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: codepage_bench ANTHOLOGY [benchmark flags]\n";
    return 2;
  }
  std::ostringstream content;
  content << std::ifstream(argv[1], std::ios::binary).rdbuf();
  bytes = content.str();
  // The names must match the registered ones: a pair with either time missing, as under a filter,
  // prints no ratio.
  return tessivar::bench::runWithRatios(argc, argv, {{"check", "decodeIconv"}});
}
