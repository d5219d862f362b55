// The scan looks for two of the needle's bytes at once, at their distance apart, and compares
// the whole needle only where both match (the "packed pair" of ripgrep's memchr crate); the two
// are the needle's rarest bytes in the text being searched. A match counts only where it starts
// a character, as the code page tells.
//
// In Chinese text a few bytes are everywhere (GBK's punctuation leads A1 and A3, UTF-8's lead
// bytes E4 to E9), so a search that keys on the needle's first byte, as glibc's memmem does,
// stops all the time: memmem took 17 ms over a 79 MB anthology, this scan as long as memchr
// (find_bench).
#include "search/find.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TESSIVAR_X86 1
#endif

namespace tessivar {
namespace {

// The first occurrence at or after `from`, wherever it starts.
std::size_t anywhere(std::string_view haystack, const Needle& needle, std::size_t from) {
  if (from >= haystack.size()) return std::string_view::npos;
#if defined(__GLIBC__)
  const void* hit = ::memmem(haystack.data() + from, haystack.size() - from, needle.text.data(),
                             needle.text.size());
  if (hit == nullptr) return std::string_view::npos;
  return static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
#else
  return haystack.find(needle.text, from);
#endif
}

// The scalar search from `from` to the end, for the tail and for machines without SIMD.
// `known` as for startsCharacter, at or before `from`.
std::size_t tail(std::string_view haystack, const Needle& needle, std::size_t from,
                 std::size_t& known) {
  for (std::size_t at = anywhere(haystack, needle, from); at != std::string_view::npos;
       at = anywhere(haystack, needle, at + 1))
    if (needle.codepage->startsCharacter(haystack, at, known)) return at;
  return std::string_view::npos;
}

#if TESSIVAR_X86
// The scan reads the text in aligned 64-byte blocks, one load per block and none across a cache
// line: bit j of the first byte's mask marks block + j, and the second byte's mask, shifted down
// by the bytes' distance with the next block's bits coming in from the top, is lined up with it.
// AVX-512 made it no faster: reading the text is the limit.
//
// It also asks for the text 4 KiB ahead: the hardware prefetcher stops at each 4 KiB page, and
// without the hint a scan took 1.7 times as long as memchr over the same 79 MB, with it as long.
constexpr std::size_t kAhead = 4096;

// Checks each candidate in `mask`: bit j says the first rare byte matched at block + j.
std::size_t verify(std::string_view haystack, const Needle& needle, std::size_t block,
                   std::uint64_t mask, std::size_t& known) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(mask)) - needle.rare1;
    if (haystack.compare(at, needle.text.size(), needle.text) == 0 &&
        needle.codepage->startsCharacter(haystack, at, known))
      return at;
  }
  return std::string_view::npos;
}

// Bit j: the byte at p + j (p aligned, 64 bytes readable) is `byte`.
__attribute__((target("avx2"))) std::uint64_t matches(const char* p, __m256i byte) {
  const auto* x = reinterpret_cast<const __m256i*>(p);
  const auto lo = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_load_si256(x), byte)));
  const auto hi = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_load_si256(x + 1), byte)));
  return lo | std::uint64_t{hi} << 32;
}

__attribute__((target("avx2"))) std::size_t scan(std::string_view haystack, const Needle& needle,
                                                 std::size_t from, std::size_t& known) {
  const char* d = haystack.data();
  // The first aligned block holding the first rare byte of a needle that starts at `from` or
  // later; needles that start before it are left to memmem over a prefix.
  const std::size_t misaligned = (reinterpret_cast<std::uintptr_t>(d) + from + needle.rare1) % 64;
  std::size_t k = from + needle.rare1 + (misaligned == 0 ? 0 : 64 - misaligned);
  if (k + 128 > haystack.size()) return tail(haystack, needle, from, known);
  if (k - needle.rare1 > from) {
    const std::string_view head = haystack.substr(0, k - needle.rare1 + needle.text.size() - 1);
    const std::size_t at = tail(head, needle, from, known);
    if (at != std::string_view::npos) return at;
  }
  const __m256i a = _mm256_set1_epi8(needle.text[needle.rare1]);
  const __m256i b = _mm256_set1_epi8(needle.text[needle.rare2]);
  const unsigned apart = static_cast<unsigned>(needle.rare2 - needle.rare1);
  const std::size_t last = haystack.size() - 1;
  std::uint64_t firsts = matches(d + k, a);
  std::uint64_t seconds = matches(d + k, b);
  for (; k + 128 <= haystack.size(); k += 64) {
    _mm_prefetch(d + std::min(k + kAhead, last), _MM_HINT_T0);
    const std::uint64_t nextFirsts = matches(d + k + 64, a);
    const std::uint64_t nextSeconds = matches(d + k + 64, b);
    const std::uint64_t mask = firsts & ((seconds >> apart) | (nextSeconds << (64 - apart)));
    if (mask != 0) {
      const std::size_t at = verify(haystack, needle, k, mask, known);
      if (at != std::string_view::npos) return at;
    }
    firsts = nextFirsts;
    seconds = nextSeconds;
  }
  return tail(haystack, needle, k - needle.rare1, known);
}

bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

Rarity rarityOf(std::string_view text) {
  constexpr std::size_t kPieces = 64, kPiece = 4096;
  Rarity rarity;
  const std::size_t step = std::max(kPiece, text.size() / kPieces);
  for (std::size_t at = 0; at < text.size(); at += step)
    for (const char c : text.substr(at, kPiece)) ++rarity.counts[static_cast<unsigned char>(c)];
  return rarity;
}

Needle prepare(std::string_view text, const Rarity& rarity, const Codepage& codepage) {
  // The rarest byte, then the rarest other byte within 63 of it; ties go to later bytes.
  const auto rank = [&](std::size_t k) {
    return rarity.counts[static_cast<unsigned char>(text[k])];
  };
  std::size_t first = 0;
  for (std::size_t k = 0; k < text.size(); ++k)
    if (rank(k) <= rank(first)) first = k;
  std::size_t second = first;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::size_t apart = k > first ? k - first : first - k;
    if (k == first || apart >= 64) continue;
    if (second == first || rank(k) <= rank(second)) second = k;
  }
  return {text, std::min(first, second), std::max(first, second), &codepage};
}

std::size_t find(std::string_view haystack, const Needle& needle, std::size_t from) {
  std::size_t known = from;
#if TESSIVAR_X86
  static const bool avx2 = hasAvx2();
  if (avx2 && needle.rare1 != needle.rare2) return scan(haystack, needle, from, known);
#endif
  return tail(haystack, needle, from, known);
}

std::size_t findScalar(std::string_view haystack, const Needle& needle, std::size_t from) {
  std::size_t known = from;
  return tail(haystack, needle, from, known);
}

// Many needles at once.
//
// One needle is find()'s. For more, candidates come from Teddy's filter (Hyperscan's): the
// needles, sorted by their first bytes, in 8 groups, and for each group a table by the low
// nibble and one by the high nibble of each of the needles' first 1 to 3 bytes (as many as the
// shortest needle has), looked up 32 bytes at a time by PSHUFB; a start passes when some group
// has all of its nibbles. Each candidate is checked against exact tables of the needles' first
// bytes, compared whole, and only then asked whether it starts a character; candidates come in
// rising order, so `known` moves forward and a scan stays linear.
//
// Each needle's packed pair, all of them per 64-byte block in one pass, was slower than Teddy
// from 2 needles on and no faster than separate find() passes. Over large.txt (54 MB of GBK),
// for needles found nowhere, made of two of the text's commonest characters, in time against
// memchr over the same bytes (find_bench, five runs on a busy machine): one pass for 2 needles
// 1.8 to 2.3 times memchr's (separate find() passes 2.3 to 2.9), for 6 2.4 to 3.2 (7.9 to 11.7),
// for 20 5.5 to 7.8 (31 to 41), for 300 23 to 29 (134 to 191); for 300 single characters the
// text lacks, a syllable's worth in pinyin search, 1.4 to 2.4.
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The lowest index of a needle that occurs at `at` (< the text's size), wherever a character
// starts, or npos.
std::size_t occurs(std::string_view haystack, const Needles& needles, std::size_t at) {
  const auto first = static_cast<unsigned char>(haystack[at]);
  std::size_t best = needles.single[first] == 0 ? kNone : needles.single[first] - 1;
  if (at + 1 >= haystack.size()) return best;
  const unsigned key = first << 8 | static_cast<unsigned char>(haystack[at + 1]);
  if ((needles.pairsHeld[key >> 6] >> (key & 63) & 1) == 0) return best;
  auto k =
      std::lower_bound(needles.byPrefix.begin(), needles.byPrefix.end(), key,
                       [](const Needles::Keyed& keyed, unsigned want) { return keyed.key < want; });
  for (; k != needles.byPrefix.end() && k->key == key && k->which < best; ++k)
    if (haystack.compare(at, needles.texts[k->which].size(), needles.texts[k->which]) == 0)
      return k->which;
  return best;
}

// The scalar search from `from` to the end, position by position. `known` as for
// startsCharacter, at or before `from`.
Found walk(std::string_view haystack, const Needles& needles, std::size_t from,
           std::size_t& known) {
  for (std::size_t at = from; at < haystack.size(); ++at) {
    if (!needles.leads[static_cast<unsigned char>(haystack[at])]) continue;
    const std::size_t which = occurs(haystack, needles, at);
    if (which != kNone && needles.codepage->startsCharacter(haystack, at, known))
      return {at, which};
  }
  return {kNone, kNone};
}

// Checks each candidate start in `mask`: bit j stands for block + j.
Found verifyAny(std::string_view haystack, const Needles& needles, std::size_t block,
                std::uint64_t mask, std::size_t& known) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(mask));
    const std::size_t which = occurs(haystack, needles, at);
    if (which != kNone && needles.codepage->startsCharacter(haystack, at, known))
      return {at, which};
  }
  return {kNone, kNone};
}

#if TESSIVAR_X86
// Bit j: some group of needles has all the nibbles of the `Prefix` bytes at p + j (32 + Prefix
// - 1 bytes readable).
template <std::size_t Prefix>
__attribute__((target("avx2"), always_inline)) inline std::uint32_t teddy(const char* p,
                                                                          const __m256i* tables) {
  const __m256i low = _mm256_set1_epi8(0x0F);
  __m256i groups = _mm256_set1_epi8(-1);
#pragma GCC unroll 3
  for (std::size_t j = 0; j < Prefix; ++j) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i_u*>(p + j));
    const __m256i byLow = _mm256_shuffle_epi8(tables[2 * j], _mm256_and_si256(x, low));
    const __m256i byHigh =
        _mm256_shuffle_epi8(tables[2 * j + 1], _mm256_and_si256(_mm256_srli_epi16(x, 4), low));
    groups = _mm256_and_si256(groups, _mm256_and_si256(byLow, byHigh));
  }
  return ~static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(groups, _mm256_setzero_si256())));
}

template <std::size_t Prefix>
__attribute__((target("avx2"))) Found teddyScan(std::string_view haystack, const Needles& needles,
                                                std::size_t from, std::size_t& known) {
  __m256i tables[2 * Prefix];
#pragma GCC unroll 6
  for (std::size_t t = 0; t < 2 * Prefix; ++t)
    tables[t] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i_u*>(needles.nibbles[t].data())));
  const char* d = haystack.data();
  const std::size_t last = haystack.size() - 1;
  std::size_t k = from;
  for (; k + 64 + Prefix - 1 <= haystack.size(); k += 64) {
    _mm_prefetch(d + std::min(k + kAhead, last), _MM_HINT_T0);
    const std::uint64_t mask =
        teddy<Prefix>(d + k, tables) | std::uint64_t{teddy<Prefix>(d + k + 32, tables)} << 32;
    if (mask != 0) {
      const Found found = verifyAny(haystack, needles, k, mask, known);
      if (found.at != kNone) return found;
    }
  }
  return walk(haystack, needles, k, known);
}
#endif

}  // namespace

Needles prepareAll(std::vector<std::string_view> texts, const Rarity& rarity,
                   const Codepage& codepage) {
  Needles needles;
  needles.codepage = &codepage;
  needles.texts = std::move(texts);
  const std::size_t n = needles.texts.size();
  std::size_t shortest = SIZE_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view text = needles.texts[i];
    shortest = std::min(shortest, text.size());
    const auto first = static_cast<unsigned char>(text[0]);
    needles.leads[first] = true;
    if (text.size() == 1) {
      if (needles.single[first] == 0) needles.single[first] = static_cast<std::uint32_t>(i + 1);
      continue;
    }
    const auto key = static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(text[1]));
    needles.pairsHeld[key >> 6] |= std::uint64_t{1} << (key & 63);
    needles.byPrefix.push_back({key, static_cast<std::uint32_t>(i)});
  }
  std::sort(needles.byPrefix.begin(), needles.byPrefix.end(),
            [](const Needles::Keyed& a, const Needles::Keyed& b) {
              return a.key != b.key ? a.key < b.key : a.which < b.which;
            });
  if (n == 1) {
    needles.alone = prepare(needles.texts[0], rarity, codepage);
    return needles;
  }
  // Needles with like first bytes go to the same group, so that each group's nibbles stay few.
  needles.prefix = std::min<std::size_t>(3, shortest);
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return needles.texts[a].substr(0, needles.prefix) < needles.texts[b].substr(0, needles.prefix);
  });
  needles.nibbles.assign(2 * needles.prefix, {});
  for (std::size_t r = 0; r < n; ++r) {
    const auto bit = static_cast<std::uint8_t>(1u << (r * 8 / n));
    const std::string_view text = needles.texts[order[r]];
    for (std::size_t j = 0; j < needles.prefix; ++j) {
      const auto b = static_cast<unsigned char>(text[j]);
      needles.nibbles[2 * j][b & 15] |= bit;
      needles.nibbles[2 * j + 1][b >> 4] |= bit;
    }
  }
  return needles;
}

Found findAny(std::string_view haystack, const Needles& needles, std::size_t from) {
  std::size_t known = from;
  if (needles.texts.empty() || from >= haystack.size()) return {kNone, kNone};
#if TESSIVAR_X86
  static const bool avx2 = hasAvx2();
  if (avx2) {
    if (needles.alone) {
      const std::size_t at = find(haystack, *needles.alone, from);
      return {at, at == kNone ? kNone : 0};
    }
    switch (needles.prefix) {
      case 1:
        return teddyScan<1>(haystack, needles, from, known);
      case 2:
        return teddyScan<2>(haystack, needles, from, known);
      case 3:
        return teddyScan<3>(haystack, needles, from, known);
    }
  }
#endif
  return walk(haystack, needles, from, known);
}

Found findAnyScalar(std::string_view haystack, const Needles& needles, std::size_t from) {
  std::size_t known = from;
  if (from >= haystack.size()) return {kNone, kNone};
  return walk(haystack, needles, from, known);
}

}  // namespace tessivar
