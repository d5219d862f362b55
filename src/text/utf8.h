// UTF-8, character by character, for every module that reads or writes it (the console, the code
// pages, folding, pinyin, the anthology and the search) and for the table generators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivar {

// What a byte that starts a character of two to four bytes asks of the rest: the character's
// length (0 when the byte starts none: ASCII, a continuation byte, an overlong or out-of-range
// lead) and the range of its second byte (the others are 0x80 to 0xBF).
struct Utf8Lead {
  std::size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;
};
inline Utf8Lead utf8Lead(unsigned char b) {
  Utf8Lead lead;
  if (b >= 0xC2 && b <= 0xDF) {
    lead.length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    lead.length = 3;
    if (b == 0xE0) lead.lo = 0xA0;
    if (b == 0xED) lead.hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    lead.length = 4;
    if (b == 0xF0) lead.lo = 0x90;
    if (b == 0xF4) lead.hi = 0x8F;
  }
  return lead;
}

// Whether the bytes of `s` (not empty), all of them, fit the start of a character of `lead`:
// the second byte in its range, the others continuation bytes.
inline bool utf8Fits(std::string_view s, const Utf8Lead& lead) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  if (s.size() > 1 && (byte(1) < lead.lo || byte(1) > lead.hi)) return false;
  for (std::size_t k = 2; k < s.size(); ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return false;
  return true;
}

// The length of the valid UTF-8 character at the start of `s` (not empty), or 0 if none starts
// there (a stray byte, an overlong form, a surrogate, or a character cut off).
inline std::size_t utf8Length(std::string_view s) {
  const unsigned char b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return 1;
  const Utf8Lead lead = utf8Lead(b);
  if (lead.length == 0 || s.size() < lead.length || !utf8Fits(s.substr(0, lead.length), lead))
    return 0;
  return lead.length;
}

// Whether all of `s` is UTF-8: valid characters throughout, none cut off by its end.
inline bool validUtf8(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    if (static_cast<unsigned char>(s[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t n = utf8Length(s.substr(at));
    if (n == 0) return false;
    at += n;
  }
  return true;
}

// The character at the start of `s`, `n` = utf8Length(s) > 0 bytes long.
inline char32_t utf8Decode(std::string_view s, std::size_t n) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  if (n == 1) return byte(0);
  char32_t c = byte(0) & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) c = c << 6 | (byte(k) & 0x3F);
  return c;
}

// The character that starts at `at` in `s` (at < s.size()), moving `at` past it; U+FFFD for a byte
// that starts no valid character (utf8Length() is 0 there), moving `at` past that one byte. Read
// so from the start, any bytes are characters, each byte in one.
inline char32_t utf8Next(std::string_view s, std::size_t& at) {
  const std::size_t n = utf8Length(s.substr(at));
  if (n == 0) {
    ++at;
    return 0xFFFD;
  }
  const char32_t c = utf8Decode(s.substr(at), n);
  at += n;
  return c;
}

// How many bytes UTF-8 spells the character `c` (at most U+10FFFF) in.
inline std::size_t utf8Size(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes `c` (at most U+10FFFF) as UTF-8 at `out`, which has room for utf8Size(c) bytes; returns
// how many it wrote.
inline std::size_t utf8Put(char32_t c, char* out) {
  const std::size_t n = utf8Size(c);
  if (n == 1) {
    out[0] = static_cast<char>(c);
  } else if (n == 2) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (n == 3) {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
  }
  return n;
}

// One character as UTF-8.
inline std::string utf8Of(char32_t c) {
  char out[4];
  return std::string(out, utf8Put(c, out));
}

}  // namespace tessivar
