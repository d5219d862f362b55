// The code page's byte logic, the same on every platform: the checking pass, character starts
// and second spellings, over the table that the platform's file builds (codepage_table.h).
//
// The checking pass reads each character once and writes nothing but the offsets it notes; on
// a 54 MB anthology it takes a fraction of what iconv needs to decode the file (codepage_bench).
#include "platform/codepage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/codepage_table.h"
#include "platform/gb18030_quad.h"
#include "text/caseless.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

static_assert(std::endian::native == std::endian::little, "the pair tables are little-endian");

bool single(const CodepageTable& t, unsigned char b) { return (t.single[b / 64] >> (b % 64)) & 1; }

std::uint16_t twoAt(const unsigned char* p) {
  std::uint16_t two;
  std::memcpy(&two, p, 2);
  return two;
}

// Whether p[0, 4) is one of GB18030's four-byte characters.
bool quad(const std::uint64_t* quads, const unsigned char* p) {
  if (p[1] < 0x30 || p[1] > 0x39 || p[2] < 0x81 || p[2] > 0xFE || p[3] < 0x30 || p[3] > 0x39)
    return false;
  const std::uint32_t k = gb18030::quadIndex(p);
  return (quads[k / 64] >> (k % 64)) & 1;
}

}  // namespace

void noteControls(CodepageTable& table, const std::function<bool(unsigned char)>& readsAsC1) {
  for (unsigned b = 0; b < 0x20; ++b)
    if (b != '\t' && b != '\n' && b != '\r') table.controls[b] = kControl;
  table.controls[0x7F] = kControl;
  if (table.utf8) {
    table.controls[0xC2] = kUtf8C1;
  } else {
    for (unsigned b = 0x80; b < 0x100; ++b)
      if (single(table, static_cast<unsigned char>(b)) && readsAsC1(static_cast<unsigned char>(b)))
        table.controls[b] = kControl;
    if (table.quad != nullptr) table.controls[0x81] = kQuadC1;
  }
  for (unsigned b = 0x80; b < 0x100; ++b) {
    if (table.controls[b] == kNoControl) continue;
    ++table.highControls;
    table.highControl = static_cast<unsigned char>(b);
  }
}

const std::string& Codepage::name() const { return table_->name; }

bool Codepage::isUtf8() const { return table_->utf8; }

bool Codepage::isUtf16() const { return table_->utf16; }

std::size_t Codepage::check(std::string_view text, std::string_view mark,
                            std::vector<std::size_t>& marked,
                            std::vector<std::size_t>& respelled) const {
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
  const CodepageTable& t = *table_;
  // In locals, so that the loop keeps them in registers: the vectors' writes might otherwise
  // be taken to change the table.
  const bool utf8 = t.utf8;
  const unsigned char* const pair = t.pair;
  const std::uint64_t* const quads = t.quad;
  const unsigned char* p = base;
  const unsigned char* const last = text.empty() ? end : end - 1;  // a pair starts before it
  note(p);
  for (;;) {
    // Chinese text is long runs of two-byte characters: a loop of their own, one load of the
    // pair and one of its byte in the table each (a bit set took 40% longer, codepage_bench).
    if (!utf8)
      while (p < last && pair[twoAt(p)] == 1) p += 2;
    if (p == end) return std::string_view::npos;
    const unsigned char b = *p;
    std::size_t n = 1;
    if (utf8) {
      n = utf8Length({reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)});
      if (n == 0) return static_cast<std::size_t>(p - base);
    } else if (p < last && pair[twoAt(p)] == 2) {
      respelled.push_back(static_cast<std::size_t>(p - base));
      n = 2;
    } else if (quads != nullptr && end - p >= 4 && t.lead[b] && quad(quads, p)) {
      n = 4;
    } else if (!single(t, b)) {
      return static_cast<std::size_t>(p - base);
    }
    p += n;
    if (b == '\n' || b == '\r') {
      if (b == '\r' && p < end && *p == '\n') ++p;
      note(p);
    }
  }
}

bool Codepage::mayHoldControls(std::string_view text) const {
  const CodepageTable& t = *table_;
  const auto* const p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Whether a control starts at one of p[from, to); its later bytes may lie beyond `to`.
  const auto startsIn = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      switch (t.controls[p[k]]) {
        case kNoControl:
          break;
        case kControl:
          return true;
        case kUtf8C1:
          if (n - k >= 2 && p[k + 1] >= 0x80 && p[k + 1] <= 0x9F) return true;
          break;
        case kQuadC1:
          // U+0080 is GB18030's first four-byte character: C1 are the first 32.
          if (n - k >= 4 && p[k + 1] == 0x30 && p[k + 2] >= 0x81 && p[k + 2] <= 0x84 &&
              p[k + 3] >= 0x30 && p[k + 3] <= 0x39 &&
              (p[k + 2] - 0x81) * 10 + (p[k + 3] - 0x30) < 32)
            return true;
          break;
      }
    }
    return false;
  };
  // Nearly all text holds none: blocks of 64 bytes are first tested for a byte that may begin
  // one, in a loop that the compiler makes vector instructions of; only a block where one turns
  // up is read byte by byte. Read byte by byte, text took two thirds of the time that folding its
  // line breaks takes; tested so, a ninth. The test needs the code page to have at most one such
  // byte above 7F (UTF-8's C2, GB18030's 81, Big5's 80).
  std::size_t k = 0;
  if (t.highControls <= 1) {
    const unsigned char high = t.highControl;
    for (; n - k >= 64; k += 64) {
      unsigned char any = 0;
      for (std::size_t j = k; j < k + 64; ++j) {
        const unsigned char b = p[j];
        any |= static_cast<unsigned char>(((b < 0x20) & (b != '\t') & (b != '\n') & (b != '\r')) |
                                          (b == 0x7F) | (b == high));
      }
      if (any && startsIn(k, k + 64)) return true;
    }
  }
  return startsIn(k, n);
}

void Codepage::respell(char* at) const {
  auto* const p = reinterpret_cast<unsigned char*>(at);
  const CodepageTable& t = *table_;
  const std::uint32_t two = static_cast<std::uint32_t>(p[0]) << 8 | p[1];
  const std::uint32_t* const found =
      std::lower_bound(t.own, t.own + t.owns, two,
                       [](std::uint32_t own, std::uint32_t two) { return own >> 16 < two; });
  if (found == t.own + t.owns || *found >> 16 != two) return;
  p[0] = static_cast<unsigned char>(*found >> 8);
  p[1] = static_cast<unsigned char>(*found);
}

bool Codepage::startsCharacter(std::string_view text, std::size_t at, std::size_t& known) const {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const CodepageTable& t = *table_;
  if (t.utf8) {
    // Back over at most three continuation bytes, never below `known`.
    std::size_t k = at;
    while (k > known && at - k < 3 && (byte(k) & 0xC0) == 0x80) --k;
    known = k;
    return k == at && (byte(at) & 0xC0) != 0x80;
  }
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

bool Codepage::spellsOnce() const { return table_->quad == nullptr; }

std::optional<std::array<std::uint8_t, 256>> Codepage::lengthByFirstByte() const {
  if (table_->utf8 || table_->quad != nullptr) return std::nullopt;
  std::array<std::uint8_t, 256> length{};
  for (std::size_t b = 0; b < 256; ++b) length[b] = table_->lead[b] ? 2 : 1;
  return length;
}

bool Codepage::isCharset(std::string_view charset) const {
  return std::any_of(
      table_->charsets.begin(), table_->charsets.end(),
      [&](const std::string& name) { return !charset.empty() && caselessEqual(charset, name); });
}

}  // namespace tessivar
