// The code pages read on Linux: GBK (the default), GB18030, Big5 (glibc's BIG5 and CP950) and
// UTF-8. The multi-byte ones are checked through tables generated from iconv at build time
// (codepage_test holds them against iconv on every byte and byte pair) and converted through
// iconv.
//
// The checking pass reads each character once and writes nothing but Big5's second spellings; on
// a 54 MB anthology it takes a fraction of what iconv needs to decode the file (codepage_bench).
#include <strings.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"
#include "platform/iconv_posix.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

#include "codepage_tables.inc"

static_assert(std::endian::native == std::endian::little, "the pair tables are little-endian");

// A code page of one- and two-byte characters (and GB18030's four-byte ones), as its tables say.
struct Table {
  const char* name;  // as iconv knows it
  const std::uint64_t* single;
  const unsigned char* pair;  // indexed first | second << 8
  const std::uint32_t* own;   // second spellings: pair << 16 | own spelling, after a leading 0
  std::size_t owns;
  const std::uint64_t* quad;  // GB18030's four-byte characters, or null
  std::array<bool, 256> lead;
};

Table make(const char* name, const std::uint64_t* single, const unsigned char* pair,
           const std::uint32_t* own, std::size_t owns, const std::uint64_t* quad) {
  Table table{name, single, pair, own + 1, owns - 1, quad, {}};
  for (unsigned k = 0; k < 256 * 256; ++k)
    if (pair[k] != 0) table.lead[k & 0xFF] = true;
  if (quad != nullptr)
    for (unsigned b = 0x81; b <= 0xFE; ++b) table.lead[b] = true;
  return table;
}

#define TESSIVAR_TABLE(name, iconv, quad) \
  make(iconv, k##name##Single, k##name##Pair, k##name##Own, std::size(k##name##Own), quad)

const Table& gbk() {
  static const Table table = TESSIVAR_TABLE(Gbk, "GBK", nullptr);
  return table;
}

// The code page chosen for the anthology: a table, or null for UTF-8.
const Table* chosen = nullptr;
bool utf8 = false;

const Table& table() { return chosen != nullptr ? *chosen : gbk(); }

bool same(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && ::strncasecmp(a.data(), b, a.size()) == 0;
}

bool single(const Table& t, unsigned char b) { return (t.single[b / 64] >> (b % 64)) & 1; }

std::uint16_t twoAt(const unsigned char* p) {
  std::uint16_t two;
  std::memcpy(&two, p, 2);
  return two;
}

// Whether p[0, 4) is one of GB18030's four-byte characters.
bool quad(const Table& t, const unsigned char* p) {
  if (p[1] < 0x30 || p[1] > 0x39 || p[2] < 0x81 || p[2] > 0xFE || p[3] < 0x30 || p[3] > 0x39)
    return false;
  const unsigned k =
      (p[0] - 0x81u) * 12600 + (p[1] - 0x30u) * 1260 + (p[2] - 0x81u) * 10 + (p[3] - 0x30u);
  return (t.quad[k / 64] >> (k % 64)) & 1;
}

}  // namespace

bool choose(std::string_view name) {
  static const Table gb18030 = TESSIVAR_TABLE(Gb18030, "GB18030", kGb18030Quad);
  static const Table big5 = TESSIVAR_TABLE(Big5, "BIG5", nullptr);
  static const Table cp950 = TESSIVAR_TABLE(Cp950, "CP950", nullptr);
  utf8 = false;
  if (same(name, "gbk") || same(name, "cp936")) {
    chosen = &gbk();
  } else if (same(name, "gb18030")) {
    chosen = &gb18030;
  } else if (same(name, "big5")) {
    chosen = &big5;
  } else if (same(name, "cp950")) {
    chosen = &cp950;
  } else if (same(name, "utf-8") || same(name, "utf8")) {
    utf8 = true;
  } else {
    return false;
  }
  return true;
}

bool check(std::string_view text, std::string_view mark, std::vector<std::size_t>& marked,
           std::vector<std::size_t>& respelled) {
  const auto* const base = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = base + text.size();
  // At 2 million lines, calling memcmp at each line's start took a quarter of the pass: the
  // first byte is compared here, and rarely matches.
  const auto note = [&](const unsigned char* at) {
    if (!mark.empty() && static_cast<std::size_t>(end - at) >= mark.size() &&
        *at == static_cast<unsigned char>(mark[0]) &&
        std::memcmp(at + 1, mark.data() + 1, mark.size() - 1) == 0)
      marked.push_back(static_cast<std::size_t>(at - base));
  };
  const Table& t = table();
  const unsigned char* p = base;
  const unsigned char* const last = text.empty() ? end : end - 1;  // a pair starts before it
  note(p);
  for (;;) {
    // Chinese text is long runs of two-byte characters: a loop of their own, one load of the
    // pair and one of its byte in the table each (a bit set took 40% longer, codepage_bench).
    if (!utf8)
      while (p < last && t.pair[twoAt(p)] == 1) p += 2;
    if (p == end) return true;
    const unsigned char b = *p;
    std::size_t n = 1;
    if (utf8) {
      n = utf8Length({reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)});
      if (n == 0) return false;
    } else if (p < last && t.pair[twoAt(p)] == 2) {
      respelled.push_back(static_cast<std::size_t>(p - base));
      n = 2;
    } else if (t.quad != nullptr && end - p >= 4 && t.lead[b] && quad(t, p)) {
      n = 4;
    } else if (!single(t, b)) {
      return false;
    }
    p += n;
    if (b == '\n' || b == '\r') {
      if (b == '\r' && p < end && *p == '\n') ++p;
      note(p);
    }
  }
}

void respell(char* at) {
  auto* const p = reinterpret_cast<unsigned char*>(at);
  const Table& t = table();
  const std::uint32_t two = static_cast<std::uint32_t>(p[0]) << 8 | p[1];
  for (std::size_t k = 0; k < t.owns; ++k) {
    if (t.own[k] >> 16 != two) continue;
    p[0] = static_cast<unsigned char>(t.own[k] >> 8);
    p[1] = static_cast<unsigned char>(t.own[k]);
    return;
  }
}

bool startsCharacter(std::string_view text, std::size_t at, std::size_t& known) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (utf8) {
    // Back over at most three continuation bytes, never below `known`.
    std::size_t k = at;
    while (k > known && at - k < 3 && (byte(k) & 0xC0) == 0x80) --k;
    known = k;
    return k == at && (byte(at) & 0xC0) != 0x80;
  }
  const Table& t = table();
  if (t.quad != nullptr) {
    // GB18030's four-byte characters hold ASCII digits, so walk forward from the nearest start
    // known for sure: `known`, or the line's start if that is later (CR and LF are never part of
    // a longer character). `known` only rises, so a scan walks each byte at most once.
    std::size_t k = at;
    while (k > known && byte(k - 1) != '\n' && byte(k - 1) != '\r') --k;
    while (k < at) {
      std::size_t n = 1;
      if (t.lead[byte(k)] && k + 1 < text.size())
        n = byte(k + 1) >= 0x30 && byte(k + 1) <= 0x39 && k + 3 < text.size() ? 4 : 2;
      if (k + n > at) break;
      k += n;
    }
    known = k;
    return k == at;
  }
  // Back from `at` over bytes that may begin a pair, to `known` or to a byte that ends a
  // character: from there characters are pairs, so `at` starts one if an even count lies between.
  std::size_t k = at;
  while (k > known && t.lead[byte(k - 1)]) --k;
  const bool starts = (at - k) % 2 == 0;
  known = starts ? at : at - 1;
  return starts;
}

std::optional<std::string> encode(std::string_view text) {
  if (text.find("\xEF\xBF\xBD") != text.npos) return std::nullopt;  // U+FFFD
  const auto one = [](std::string_view) { return std::size_t{1}; };
  std::string out, back;
  const char* name = utf8 ? "UTF-8" : table().name;
  // iconv may spell a character as nothing (Unicode's tag characters, for GBK): only a spelling
  // that reads back as the same text counts.
  if (!convert(converter(name, "UTF-8"), text, out, "", one) ||
      !convert(converter("UTF-8", name), out, back, "", one) || back != text)
    return std::nullopt;
  return out;
}

void toUtf8(std::string_view text, std::string& out) {
  const char* name = utf8 ? "UTF-8" : table().name;
  convert(converter("UTF-8", name), text, out, "\xEF\xBF\xBD",
          [](std::string_view) { return std::size_t{1}; });
}

bool isCodepage(std::string_view charset) {
  if (utf8) return same(charset, "UTF-8") || same(charset, "UTF8");
  const Table& t = table();
  if (&t == &gbk())
    for (const char* name : {"GBK", "CP936", "MS936", "WINDOWS-936"})
      if (same(charset, name)) return true;
  return same(charset, t.name);
}

}  // namespace tessivar
