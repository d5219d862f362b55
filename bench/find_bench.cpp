// The scan of the whole text for an entry found nowhere, against glibc's memmem, and against
// memchr for a byte found nowhere, which is about as fast as the text can be read.
// usage: find_bench ANTHOLOGY [benchmark flags]
#include <cstring>
#include <iostream>

#include "anthology/read.h"
#include "ratio.h"
#include "search/find.h"

namespace {

const tessivar::Texts* texts;
const std::string kEntry = *tessivar::defaultCodepage().encode("电脑手机");

void scanPair(benchmark::State& state) {
  const tessivar::Needle needle =
      tessivar::prepare(kEntry, tessivar::rarityOf(texts->all()), texts->codepage);
  for (auto _ : state) benchmark::DoNotOptimize(tessivar::find(texts->all(), needle, 0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts->all().size()));
}

void scanMemmem(benchmark::State& state) {
  const std::string_view all = texts->all();
  for (auto _ : state)
    benchmark::DoNotOptimize(memmem(all.data(), all.size(), kEntry.data(), kEntry.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
}

void readMemchr(benchmark::State& state) {
  const std::string_view all = texts->all();
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(all.data(), '\x01', all.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
}

BENCHMARK(scanPair)->Unit(benchmark::kMillisecond);
BENCHMARK(scanMemmem)->Unit(benchmark::kMillisecond);
BENCHMARK(readMemchr)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: find_bench ANTHOLOGY [benchmark flags]\n";
    return 2;
  }
  const tessivar::Read loaded = tessivar::read(argv[1], tessivar::defaultCodepage());
  if (!loaded.texts) {
    std::cerr << "could not load " << argv[1] << "\n";
    return 1;
  }
  texts = &*loaded.texts;
  return tessivar::bench::runWithRatios(argc, argv,
                                        {{"scanPair", "scanMemmem"}, {"scanPair", "readMemchr"}});
}
