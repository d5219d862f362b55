// GBK to UTF-8 through lookup tables generated from iconv at build time.
//
// A table decoder, not iconv itself: iconv needs about 0.3 s for a 54 MB anthology, this one a
// fraction of that; codepage_test checks that both agree on every byte and byte pair.
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"

namespace tessivar {
namespace {

#include "gbk_table.inc"

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Stores an entry's UTF-8 bytes; writes 4 bytes but advances by the entry's length.
char* put(std::uint32_t entry, char* out) {
  std::memcpy(out, &entry, 4);
  return out + (entry >> 24);
}

// Decodes whole characters of [p, end); stops before a lead byte that ends the input.
// Returns nullptr on an invalid sequence.
char* run(const unsigned char*& p, const unsigned char* end, char* out) {
  while (p < end) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & kHighBits) break;
      std::memcpy(out, p, 8);
      p += 8;
      out += 8;
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (b < 0x80) {
      *out++ = static_cast<char>(b);
      ++p;
    } else if (isLead(b)) {
      if (end - p < 2) break;
      const std::uint32_t entry = kGbkDouble[(b - 0x81) * 256 + p[1]];
      if (entry == 0) return nullptr;
      out = put(entry, out);
      p += 2;
    } else {
      const std::uint32_t entry = kGbkSingle[b - 0x80];
      if (entry == 0) return nullptr;
      out = put(entry, out);
      ++p;
    }
  }
  return out;
}

}  // namespace

std::size_t decodedBound(std::size_t n) { return 3 * n + 4; }

char* decode(Decoding& state, std::string_view in, char* out) {
  auto p = reinterpret_cast<const unsigned char*>(in.data());
  const auto end = p + in.size();
  if (!state.carry.empty() && p < end) {
    // Only a lead byte is ever carried; complete its pair with the first byte of this piece.
    const char pair[2] = {state.carry[0], static_cast<char>(*p)};
    auto q = reinterpret_cast<const unsigned char*>(pair);
    out = run(q, q + 2, out);
    if (out == nullptr) return nullptr;
    state.carry.clear();
    ++p;
  }
  out = run(p, end, out);
  if (out == nullptr) return nullptr;
  state.carry.assign(reinterpret_cast<const char*>(p), end - p);
  return out;
}

bool finished(const Decoding& state) { return state.carry.empty(); }

}  // namespace tessivar
