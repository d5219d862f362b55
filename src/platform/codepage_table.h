// What the shared checking pass (codepage.cpp) reads of a code page: a plain table, built by the
// platform's file from the tables generated from iconv (Linux) or from MultiByteToWideChar
// (Windows). Private to the code page's files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessivar {

struct CodepageTable {
  std::string name;  // as messages give it
  // The character sets, as the platform names them, that are this code page; the first is the
  // one the platform's conversions use.
  std::vector<std::string> charsets;
  unsigned id = 0;    // Windows' number of the code page; 0 elsewhere
  bool utf8 = false;  // UTF-8, which needs no tables: the rest is left empty
  // UTF-16, which the file is converted from as it is read (Codepage::isUtf16): otherwise the
  // table is UTF-8's, under UTF-16's name.
  bool utf16 = false;

  std::array<std::uint64_t, 4> single{};  // bit b: byte b alone is a character
  // Indexed first | second << 8, 256 * 256 of them: 0 the pair is no character, 1 a character in
  // its own spelling, 2 a character's second spelling.
  const unsigned char* pair = nullptr;
  // For each pair marked 2, ascending: the pair (first byte high) << 16 | its own spelling.
  const std::uint32_t* own = nullptr;
  std::size_t owns = 0;
  const std::uint64_t* quad = nullptr;  // GB18030's four-byte characters, or null
  std::array<bool, 256> lead{};         // may begin a character longer than one byte
  // For each byte, what Codepage::mayHoldControls() makes of it (a ControlByte), and how many of
  // 80 to FF are more than kNoControl, the last of them in `highControl` (0 when none: NUL is a
  // control anyway). noteControls() fills them in.
  std::array<std::uint8_t, 256> controls{};
  unsigned highControls = 0;
  unsigned char highControl = 0;

  // Where the platform builds the tables at run time, what `pair` and `own` point into.
  std::vector<unsigned char> pairs;
  std::vector<std::uint32_t> owned;
};

// What a byte may be to Codepage::mayHoldControls().
enum ControlByte : std::uint8_t {
  kNoControl,
  // A control character where a character starts at it: C0 but tab, LF and CR, and DEL (every
  // code page read spells them alone and never inside a longer character), and a byte that the
  // code page reads alone as C1 (U+0080 to U+009F: Big5's 80).
  kControl,
  kUtf8C1,  // UTF-8's C2, which spells C1 before 80 to 9F
  kQuadC1,  // GB18030's 81, which spells C1 as 81 30 81 30 to 81 30 84 31
};

// Fills in `table.controls` once the rest of it is made; `readsAsC1` tells whether a byte that
// is a character alone (`single`) is read as a C1 control.
void noteControls(CodepageTable& table, const std::function<bool(unsigned char)>& readsAsC1);

}  // namespace tessivar
