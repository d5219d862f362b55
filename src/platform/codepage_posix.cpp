// GBK, checked through bit sets generated from iconv at build time (codepage_test holds them
// against iconv on every byte and byte pair) and converted through iconv.
//
// The checking pass reads each character once and writes nothing; on a 54 MB anthology it takes
// a fraction of what iconv needs to decode the file (codepage_bench).
#include <strings.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"
#include "platform/iconv_posix.h"

namespace tessivar {
namespace {

#include "gbk_table.inc"

constexpr const char* kName = "GBK";

static_assert(std::endian::native == std::endian::little, "kGbkPairByte is indexed little-endian");

bool single(unsigned char b) { return (kGbkSingle[b / 64] >> (b % 64)) & 1; }

// The bytes that begin some two-byte character. No other byte is ever the first of two, so the
// byte before a character start, unless it is one of these, ends a character.
constexpr std::array<bool, 256> kLead = [] {
  std::array<bool, 256> lead{};
  for (unsigned k = 0; k < 256 * 256; ++k)
    if ((kGbkPair[k / 64] >> (k % 64)) & 1) lead[k >> 8] = true;
  return lead;
}();

}  // namespace

bool check(char* text, std::size_t size, std::string_view mark, std::vector<std::size_t>& marked) {
  const auto* const base = reinterpret_cast<const unsigned char*>(text);
  const auto* const end = base + size;
  // At 2 million lines, calling memcmp at each line's start took a quarter of the pass: the
  // first byte is compared here, and rarely matches.
  const auto note = [&](const unsigned char* at) {
    if (!mark.empty() && static_cast<std::size_t>(end - at) >= mark.size() &&
        *at == static_cast<unsigned char>(mark[0]) &&
        std::memcmp(at + 1, mark.data() + 1, mark.size() - 1) == 0)
      marked.push_back(static_cast<std::size_t>(at - base));
  };
  const unsigned char* p = base;
  const unsigned char* const last = size == 0 ? end : end - 1;  // a pair starts before it
  note(p);
  for (;;) {
    // Chinese text is long runs of two-byte characters: a loop of their own, one load of the
    // pair and one of its byte in the table each (a bit set took 40% longer, codepage_bench).
    while (p < last) {
      std::uint16_t two;
      std::memcpy(&two, p, 2);
      if (!kGbkPairByte[two]) break;
      p += 2;
    }
    if (p == end) return true;
    const unsigned char b = *p++;
    if (!single(b)) return false;
    if (b == '\n' || b == '\r') {
      if (b == '\r' && p < end && *p == '\n') ++p;
      note(p);
    }
  }
}

bool startsCharacter(std::string_view text, std::size_t at, std::size_t& known) {
  // Back from `at` over bytes that may begin a pair, to `known` or to a byte that ends a
  // character: from there characters are pairs, so `at` starts one if an even count lies between.
  std::size_t k = at;
  while (k > known && kLead[static_cast<unsigned char>(text[k - 1])]) --k;
  const bool starts = (at - k) % 2 == 0;
  known = starts ? at : at - 1;
  return starts;
}

std::optional<std::string> encode(std::string_view utf8) {
  std::string out;
  if (!convert(converter(kName, "UTF-8"), utf8, out, "",
               [](std::string_view) { return std::size_t{1}; }))
    return std::nullopt;
  return out;
}

void toUtf8(std::string_view text, std::string& out) {
  convert(converter("UTF-8", kName), text, out, "\xEF\xBF\xBD",
          [](std::string_view) { return std::size_t{1}; });
}

bool isCodepage(std::string_view charset) {
  for (const char* name : {"GBK", "CP936", "MS936", "WINDOWS-936"})
    if (charset.size() == std::strlen(name) &&
        ::strncasecmp(charset.data(), name, charset.size()) == 0)
      return true;
  return false;
}

}  // namespace tessivar
