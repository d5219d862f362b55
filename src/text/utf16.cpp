#include "text/utf16.h"

#include <cstdint>

#include "text/utf8.h"

namespace tessivar {
namespace {

// Reads the code points of `bytes` in order, giving each to `emit` until it returns false;
// returns the offset of the first byte that begins none (as Utf16Measure::invalid), or npos.
template <typename Emit>
std::size_t walk(std::string_view bytes, bool bigEndian, Emit emit) {
  const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const int high = bigEndian ? 0 : 1;
  const auto unit = [&](std::size_t k) -> std::uint32_t {
    return static_cast<std::uint32_t>(p[k + high]) << 8 | p[k + 1 - high];
  };
  std::size_t k = 0;
  while (n - k >= 2) {
    std::uint32_t c = unit(k);
    if (c < 0xD800 || c > 0xDFFF) {
      k += 2;
    } else {
      if (c > 0xDBFF || n - k < 4) return k;
      const std::uint32_t low = unit(k + 2);
      if (low < 0xDC00 || low > 0xDFFF) return k;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      k += 4;
    }
    if (!emit(c)) break;
  }
  return k == n ? std::string_view::npos : k;
}

}  // namespace

Utf16Measure measureUtf16(std::string_view bytes, bool bigEndian) {
  Utf16Measure measure;
  measure.invalid = walk(bytes, bigEndian, [&](std::uint32_t c) {
    measure.utf8 += utf8Size(c);
    return true;
  });
  return measure;
}

std::size_t utf16ToUtf8(std::string_view bytes, bool bigEndian, char* out, std::size_t room) {
  std::size_t written = 0;
  walk(bytes, bigEndian, [&](std::uint32_t c) {
    if (room - written < utf8Size(c)) return false;
    written += utf8Put(c, out + written);
    return true;
  });
  return written;
}

}  // namespace tessivar
