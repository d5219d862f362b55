// What the shared checking pass (codepage.cpp) reads of a code page: a plain table, built by the
// platform's file from the tables generated from iconv (Linux) or from MultiByteToWideChar
// (Windows). Private to the code page's files.
#pragma once

#include <array>
#include <cstdint>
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

  // Where the platform builds the tables at run time, what `pair` and `own` point into.
  std::vector<unsigned char> pairs;
  std::vector<std::uint32_t> owned;
};

}  // namespace tessivar
