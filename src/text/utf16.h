// UTF-16, as older Windows Notepad saves a file as "Unicode", read as UTF-8: a UTF-16 anthology
// is converted once as it is read, and held, searched and shown as a UTF-8 one.
//
// Our own rather than iconv's: Windows has no iconv, and its WideCharToMultiByte takes only
// little-endian text and does not say where a lone surrogate stands. One conversion of our own
// gives both platforms the same text and the same offsets for a file that is not UTF-16.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessivar {

// What measureUtf16() found of UTF-16 text.
struct Utf16Measure {
  // The offset of the first byte that begins no character: that of a low surrogate alone, of a
  // high surrogate that no low one follows, or of a byte left over at the end of an odd length;
  // npos when all of the text is valid.
  std::size_t invalid = std::string_view::npos;
  std::size_t utf8 = 0;  // when all of it is valid, the length of its UTF-8 form
};

// Measures `bytes`, UTF-16 in the byte order given: each code unit's first byte the high one
// when `bigEndian`, the low one otherwise. A byte-order mark is a character like any other.
Utf16Measure measureUtf16(std::string_view bytes, bool bigEndian);

// Writes `bytes`, UTF-16 in that byte order, as UTF-8 at `out`, at most `room` bytes of it: up to
// the first byte that begins no character, or the first character that no longer fits; returns
// how many bytes it wrote. With the room that measureUtf16() gave for the same bytes, all of
// them; the bound holds whatever the bytes are, as they may be a mapping of a file that another
// program rewrites between the two reads.
std::size_t utf16ToUtf8(std::string_view bytes, bool bigEndian, char* out, std::size_t room);

}  // namespace tessivar
