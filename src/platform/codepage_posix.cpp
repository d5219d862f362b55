// GBK to UTF-8 through lookup tables generated from iconv at build time.
//
// A table decoder, not iconv itself: iconv needs about 0.2 s for a 54 MB anthology, this one a
// quarter to a third of that (codepage_bench); codepage_test checks that both agree on every
// byte and byte pair.
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"

namespace tessivar {
namespace {

#include "gbk_table.inc"

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// True when `word` has a zero byte.
bool hasZero(std::uint64_t word) { return ((word - kOnes) & ~word & kHighBits) != 0; }

// True when the eight bytes of `word` are ASCII other than CR and LF.
bool plainAscii(std::uint64_t word) {
  return (word & kHighBits) == 0 && !hasZero(word ^ (kOnes * '\r')) &&
         !hasZero(word ^ (kOnes * '\n'));
}

bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Stores an entry's UTF-8 bytes; writes 4 bytes but advances by the entry's length.
char* put(std::uint32_t entry, char* out) {
  std::memcpy(out, &entry, 4);
  return out + (entry >> 24);
}

// Decodes whole characters of [from, end), folding line breaks and noting line ends; stops
// before a lead byte that ends the input. Returns nullptr on an invalid sequence.
//
// One pass does all three: folding the breaks in a second pass over the text took a third of
// the start-up on a 54 MB anthology, and finding the line ends in another a sixth. It works on
// local copies of the pointers: stores through `out` may alias anything, and reloading them
// after each store is slow.
char* run(Decoding& state, const unsigned char*& from, const unsigned char* const end,
          const char* base, char* out, std::vector<std::uint32_t>& ends) {
  const unsigned char* p = from;
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      std::uint64_t word;
      if (end - p >= 8 && (std::memcpy(&word, p, 8), plainAscii(word))) {
        std::memcpy(out, p, 8);
        p += 8;
        out += 8;
        continue;
      }
      ++p;
      if (b == '\r' || b == '\n') {
        *out++ = '\n';
        ends.push_back(static_cast<std::uint32_t>(out - base));
        if (b == '\r') {
          if (p == end)
            state.afterCr = true;
          else if (*p == '\n')
            ++p;
        }
      } else {
        *out++ = static_cast<char>(b);
      }
    } else if (isLead(b)) {
      // Chinese text is long runs of double-byte characters: decode them in a loop of their own,
      // each pair looked up whole.
      do {
        if (end - p < 2) {
          from = p;
          return out;
        }
        const std::uint32_t entry = kGbkDouble[p[0] | p[1] << 8];
        if (entry == 0) return nullptr;
        out = put(entry, out);
        p += 2;
      } while (p < end && isLead(*p));
    } else {
      const std::uint32_t entry = kGbkSingle[b - 0x80];
      if (entry == 0) return nullptr;
      out = put(entry, out);
      ++p;
    }
  }
  from = p;
  return out;
}

}  // namespace

std::size_t decodedBound(std::size_t n) { return 3 * n + 4; }

char* decode(Decoding& state, std::string_view in, const char* base, char* out,
             std::vector<std::uint32_t>& ends) {
  auto p = reinterpret_cast<const unsigned char*>(in.data());
  const auto end = p + in.size();
  if (p == end) return out;
  if (state.afterCr) {
    state.afterCr = false;
    if (*p == '\n') ++p;
  }
  if (!state.carry.empty() && p < end) {
    // Only a lead byte is ever carried; complete its pair with the first byte of this piece.
    const char pair[2] = {state.carry[0], static_cast<char>(*p)};
    auto q = reinterpret_cast<const unsigned char*>(pair);
    out = run(state, q, q + 2, base, out, ends);
    if (out == nullptr) return nullptr;
    state.carry.clear();
    ++p;
  }
  out = run(state, p, end, base, out, ends);
  if (out == nullptr) return nullptr;
  state.carry.assign(reinterpret_cast<const char*>(p), end - p);
  return out;
}

bool finished(const Decoding& state) { return state.carry.empty(); }

}  // namespace tessivar
