// The scan of the whole text for an entry found nowhere, against glibc's memmem, and against
// memchr for a byte found nowhere, which is about as fast as the text can be read. Then the scan
// for any of k needles found nowhere (k = 2, 6, 20, 300: pairs of the text's commonest characters
// that never stand together), in one pass and in k passes of find(), against memchr; and for 300
// single characters the text lacks, as a syllable's characters in pinyin search would be.
// usage: find_bench ANTHOLOGY [benchmark flags]   (the anthology in GBK)
#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "anthology/read.h"
#include "ratio.h"
#include "search/find.h"

namespace {

const tessivar::Texts* texts;
const std::string kEntry = *tessivar::defaultCodepage().encode("电脑手机");
std::vector<std::string> pairsAbsent;    // pairs of common characters, found nowhere
std::vector<std::string> singlesAbsent;  // single characters found nowhere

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

std::vector<std::string_view> first(const std::vector<std::string>& from, std::size_t k) {
  return {from.begin(), from.begin() + static_cast<std::ptrdiff_t>(std::min(k, from.size()))};
}

// Any of k needles in one pass.
void anyPass(benchmark::State& state, const std::vector<std::string>* from) {
  const std::string_view all = texts->all();
  const tessivar::Needles needles =
      tessivar::prepareAll(first(*from, static_cast<std::size_t>(state.range(0))),
                           tessivar::rarityOf(all), texts->codepage);
  for (auto _ : state) benchmark::DoNotOptimize(tessivar::findAny(all, needles, 0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
}

// The same by one find() for each needle.
void separatePasses(benchmark::State& state, const std::vector<std::string>* from) {
  const std::string_view all = texts->all();
  const tessivar::Rarity rarity = tessivar::rarityOf(all);
  std::vector<tessivar::Needle> needles;
  for (const std::string_view text : first(*from, static_cast<std::size_t>(state.range(0))))
    needles.push_back(tessivar::prepare(text, rarity, texts->codepage));
  for (auto _ : state) {
    std::size_t at = std::string_view::npos;
    for (const tessivar::Needle& needle : needles)
      at = std::min(at, tessivar::find(all, needle, 0));
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
}

// The text's characters, commonest first, and single characters it lacks; the text in GBK.
void chooseNeedles(std::string_view all) {
  std::map<std::string_view, std::size_t> counts;
  for (std::size_t at = 0; at + 1 < all.size();) {
    const std::size_t length = static_cast<unsigned char>(all[at]) >= 0x81 ? 2 : 1;
    if (length == 2) ++counts[all.substr(at, 2)];
    at += length;
  }
  std::vector<std::pair<std::size_t, std::string_view>> common;
  for (const auto& [c, n] : counts) common.push_back({n, c});
  std::sort(common.rbegin(), common.rend());
  const auto absent = [&](const std::string& needle) {
    return memmem(all.data(), all.size(), needle.data(), needle.size()) == nullptr;
  };
  const std::size_t most = std::min<std::size_t>(100, common.size());
  for (std::size_t a = 0; a < most && pairsAbsent.size() < 300; ++a)
    for (std::size_t b = 0; b < most && pairsAbsent.size() < 300; ++b) {
      const std::string needle = std::string(common[a].second) + std::string(common[b].second);
      // Each first character once per round, so that the needles' first bytes vary.
      if (a != b && absent(needle)) {
        pairsAbsent.push_back(needle);
        break;
      }
    }
  // Characters of GB2312's second level and GBK's extensions, whose lead bytes are common.
  for (unsigned lead = 0xD8; lead <= 0xFE && singlesAbsent.size() < 300; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE && singlesAbsent.size() < 300; trail += 3) {
      const std::string needle{static_cast<char>(lead), static_cast<char>(trail)};
      if (counts.count(needle) == 0 && absent(needle)) singlesAbsent.push_back(needle);
    }
}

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
  chooseNeedles(texts->all());

  std::vector<std::pair<std::string, std::string>> ratios = {{"scanPair", "scanMemmem"},
                                                             {"scanPair", "readMemchr"}};
  benchmark::RegisterBenchmark("scanPair", scanPair)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("scanMemmem", scanMemmem)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("readMemchr", readMemchr)->Unit(benchmark::kMillisecond);
  for (const long k : {2, 6, 20, 300}) {
    const std::string n = std::to_string(k);
    benchmark::RegisterBenchmark("anyPass", anyPass, &pairsAbsent)
        ->Arg(k)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("separatePasses", separatePasses, &pairsAbsent)
        ->Arg(k)
        ->Unit(benchmark::kMillisecond);
    ratios.push_back({"anyPass/" + n, "readMemchr"});
    ratios.push_back({"separatePasses/" + n, "readMemchr"});
  }
  benchmark::RegisterBenchmark("anySingles", anyPass, &singlesAbsent)
      ->Arg(300)
      ->Unit(benchmark::kMillisecond);
  ratios.push_back({"anySingles/300", "readMemchr"});
  return tessivar::bench::runWithRatios(argc, argv, ratios);
}
