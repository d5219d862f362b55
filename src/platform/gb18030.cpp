/*
 * Converts between GB18030 bytes and UTF-8 with two generated tables, one indexed by byte pair,
 * the other a sorted list of runs of four-byte forms. Reading looks each sequence up there
 * directly and replaces what it can't read. Writing searches lists by code point, which are built
 * from the same tables, so the two directions can't disagree about a character. In both, code
 * point 0 in a table marks a place without a character.
 */
#include "platform/gb18030.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/gb18030_quad.h"
#include "text/utf8.h"

namespace tessivar::gb18030 {
namespace {

#include "gb18030_text.inc"

// 21 bits hold any code point up to 10FFFF. The sequence number sits above them, so sorting the
// packed values sorts by number first.
constexpr unsigned kPointBits = 21;
constexpr std::uint64_t kPointMask = (std::uint64_t{1} << kPointBits) - 1;

char32_t pairPoint(unsigned char a, unsigned char b) {
  if (a < 0x81 || a > 0xFE || b < 0x40 || b > 0xFE) return 0;
  // Each lead byte has a row of 191 cells, for second bytes 40 to FE: FE 51 is cell 125 * 191 + 17
  // = 23892.
  return kGb18030PairText[(a - 0x81) * 191 + (b - 0x40)];
}

// The code point of the four-byte form of that index, or 0 if it is none.
char32_t quadPoint(std::uint64_t index) {
  const auto* const first = std::begin(kGb18030QuadRuns);
  // With all point bits set, the key sorts after a run that starts at `index` itself, so the run
  // before the one found is the one that covers it.
  const auto* run =
      std::upper_bound(first, std::end(kGb18030QuadRuns), index << kPointBits | kPointMask);
  if (run == first) return 0;
  --run;
  const auto point = static_cast<char32_t>(*run & kPointMask);
  return point == 0 ? 0 : point + static_cast<char32_t>(index - (*run >> kPointBits));
}

// Every character's spelling, looked up by code point: the pairs, and the runs of four-byte
// forms. Made on first use (about 200 KB), from the tables that read GB18030.
struct Spellings {
  std::vector<std::pair<char32_t, std::uint16_t>> pairs;  // by code point
  struct Run {
    char32_t first, last;
    std::uint64_t index;  // of the four-byte form of `first`
  };
  std::vector<Run> runs;  // by code point
};

const Spellings& spellings() {
  static const Spellings spelled = [] {
    Spellings s;
    for (unsigned k = 0; k < std::size(kGb18030PairText); ++k)
      if (kGb18030PairText[k] != 0)
        s.pairs.emplace_back(kGb18030PairText[k], (k / 191 + 0x81) << 8 | (k % 191 + 0x40));
    std::sort(s.pairs.begin(), s.pairs.end());
    // A run ends where the next begins, so the last entry serves only as an end: point 100 at
    // number 10, with the next run at 15, gives points 100 to 104 (hex).
    for (std::size_t k = 0; k + 1 < std::size(kGb18030QuadRuns); ++k) {
      const auto point = static_cast<char32_t>(kGb18030QuadRuns[k] & kPointMask);
      const std::uint64_t index = kGb18030QuadRuns[k] >> kPointBits;
      const std::uint64_t next = kGb18030QuadRuns[k + 1] >> kPointBits;
      if (point != 0)
        s.runs.push_back({point, static_cast<char32_t>(point + (next - index) - 1), index});
    }
    std::sort(s.runs.begin(), s.runs.end(),
              [](const Spellings::Run& a, const Spellings::Run& b) { return a.first < b.first; });
    return s;
  }();
  return spelled;
}

// Appends the spelling of `c` (not ASCII); false when GB18030 has none.
bool spell(char32_t c, std::string& out) {
  const Spellings& s = spellings();
  // Pairs are tried before runs, which gives the two-byte form preference. The zero sorts before
  // any spelling of `c`.
  const auto pair = std::lower_bound(s.pairs.begin(), s.pairs.end(), std::pair(c, std::uint16_t{}));
  if (pair != s.pairs.end() && pair->first == c) {
    out += static_cast<char>(pair->second >> 8);
    out += static_cast<char>(pair->second & 0xFF);
    return true;
  }
  auto run = std::upper_bound(s.runs.begin(), s.runs.end(), c,
                              [](char32_t c, const Spellings::Run& run) { return c < run.first; });
  if (run == s.runs.begin() || (--run)->last < c) return false;
  const std::array<char, 4> four =
      quadBytes(static_cast<std::uint32_t>(run->index + (c - run->first)));
  out.append(four.data(), four.size());
  return true;
}

}  // namespace

void toUtf8(std::string_view text, std::string& out) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const auto digit = [&](std::size_t k) { return byte(k) >= 0x30 && byte(k) <= 0x39; };
  const auto lead = [&](std::size_t k) { return byte(k) >= 0x81 && byte(k) <= 0xFE; };
  std::size_t k = 0;
  while (k < text.size()) {
    if (byte(k) < 0x80) {
      out += text[k++];
      continue;
    }
    char32_t c = 0;
    std::size_t n = 0;
    if (k + 1 < text.size() && (c = pairPoint(byte(k), byte(k + 1))) != 0) {
      n = 2;
    } else if (k + 3 < text.size() && lead(k) && digit(k + 1) && lead(k + 2) && digit(k + 3)) {
      c = quadPoint(quadIndex(reinterpret_cast<const unsigned char*>(text.data() + k)));
      n = 4;
    }
    if (c == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Only one byte is skipped, so the bytes after it are read afresh and an ASCII digit among
      // them survives.
      ++k;
      continue;
    }
    out += utf8Of(c);
    k += n;
  }
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const std::size_t n = utf8Length(utf8);
    if (n == 0) return std::nullopt;
    const char32_t c = utf8Decode(utf8, n);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == 0xFFFD || !spell(c, out)) {
      // U+FFFD is refused because the bytes it replaced can't be recovered from it.
      return std::nullopt;
    }
    utf8.remove_prefix(n);
  }
  return out;
}

}  // namespace tessivar::gb18030
