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

}  // namespace tessivar
