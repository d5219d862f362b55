// The anthology's code page: everything that knows how its bytes make characters.
//
// On Linux the code page is GBK (code page 936) unless named otherwise; on Windows it is the
// system's ANSI code page (936 on a Simplified-Chinese system, 950 Big5 on a Traditional one,
// 65001 UTF-8 where so set). Every such code page keeps ASCII as it is and never uses CR or LF
// inside a longer character, so line breaks can be found byte by byte; but a character's later
// bytes may look like other characters' first bytes (in GBK, 【 is A1 BE, and the pair 〉 A1 B5
// and 尽 BE A1 holds A1 BE across its two characters), so a match counts only where
// startsCharacter says so.
//
// A code page is chosen once, by name or as the platform's default, and held by the text
// (anthology/texts.h); copies share its tables, so that it is cheap to pass by value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

struct CodepageTable;  // platform/codepage_table.h

class Codepage {
 public:
  explicit Codepage(std::shared_ptr<const CodepageTable> table) : table_(std::move(table)) {}

  // The code page's name as messages give it: GBK, GB18030, Big5, CP950, UTF-8, UTF-16; on
  // Windows CP and the number of code pages other than 936 (GBK), 54936 (GB18030) and 65001
  // (UTF-8).
  const std::string& name() const;

  // Checks that text is valid in the code page throughout, with no character cut off by its
  // end, and notes in `marked`, in order, the offset of every line start (offset 0, and the
  // byte after each CR LF, lone CR or LF) at which the bytes of `mark` follow (an empty mark is
  // never noted). Where the code page spells one character in two ways (Big5 has a few,
  // Shift-JIS hundreds), notes in `respelled`, in order, the offset of every character in its
  // second spelling: the holder rewrites each with respell(), so that a search finds every
  // copy. The text itself is never written. Returns npos when all of it is valid, else the
  // offset of the first byte that begins no valid character; `marked` and `respelled` are then
  // unspecified.
  std::size_t check(std::string_view text, std::string_view mark, std::vector<std::size_t>& marked,
                    std::vector<std::size_t>& respelled) const;

  // Rewrites the character at `at`, which check() noted as a second spelling, to the spelling
  // that encode() gives its character: both are two bytes long.
  void respell(char* at) const;

  // Whether a character starts at text[at] (at < text.size()), in text that check() accepted.
  // `known` is a character start at or before `at`: the answer looks back no further than it,
  // and moves it up to a character start at or before `at`, so that asking about rising offsets
  // costs time in proportion to the text, however long its lines. Text changed since the check
  // gets some answer, read only from text[known, at].
  // In UTF-8, where a byte tells whether it starts a character, `known` moves up to the start of
  // the character that holds text[at].
  bool startsCharacter(std::string_view text, std::size_t at, std::size_t& known) const;

  // `utf8` in the code page, or nullopt when one of its characters has no spelling there or
  // does not come back as itself when its spelling is read (iconv drops Unicode's tag characters
  // for GBK: spelled as nothing, they would be found everywhere). U+FFFD, which stands for bytes
  // that were not text, is never spelled, so that such bytes match nothing.
  std::optional<std::string> encode(std::string_view utf8) const;

  // Appends `text`, bytes in the code page, to `out` as UTF-8. A byte sequence that is not valid
  // (a file overwritten after it was checked) is shown as U+FFFD.
  void toUtf8(std::string_view text, std::string& out) const;

  // Whether `text` may hold a control character other than a tab or a line break: C0 (but tab,
  // LF and CR), DEL, or C1 (U+0080 to U+009F) as the code page reads it (UTF-8's C2 80 to C2 9F,
  // GB18030's 81 30 81 30 to 81 30 84 31, Big5's lone 80). True of all text that holds one, and
  // of a little that holds none (the bytes of one read apart from where characters start), so
  // that only the text it is true of needs converting to be sure. One read of the bytes.
  bool mayHoldControls(std::string_view text) const;

  // Whether the platform converts text between the code page and UTF-8 both ways, as encode()
  // and toUtf8() need: on Linux, whether the C library's iconv has both converters (a system may
  // ship the C library without some of them); always on Windows. Without them every character
  // shown would be U+FFFD and no entry would be found.
  bool converts() const;

  // Whether `charset`, a character set as the platform names it (iconv's name on Linux, CP and
  // the number on Windows), compared without case, is this code page, so that text goes to a
  // device in that character set as it is. False for an empty name.
  bool isCharset(std::string_view charset) const;

  // Whether the text is UTF-8: a UTF-8 file's, or a UTF-16 file's once converted.
  bool isUtf8() const;

  // Whether the file is UTF-16 (-e utf-16, as older Windows Notepad saves "Unicode"): the loader
  // converts it to UTF-8 once (anthology/read.h), and every other function here speaks of that
  // text as of a UTF-8 file's; only name() says UTF-16.
  bool isUtf16() const;

  // Whether every character of checked text (second spellings rewritten) is stored in the
  // spelling that encode() gives it, so that a search for that spelling misses none. Not so in
  // GB18030, where glibc reads a few four-byte forms (95 32 90 31 and five more) as characters
  // that it spells in two bytes (FE 51).
  bool spellsOnce() const;

  // When every character is one byte or two and its first byte tells which (GBK, Big5, CP950):
  // for each byte, 2 when it begins a character of two bytes, else 1 (a lone byte at the text's
  // end is one). nullopt where a character's length needs more than its first byte (GB18030,
  // whose four-byte characters begin as two-byte ones do; UTF-8 is left to its own decoding).
  std::optional<std::array<std::uint8_t, 256>> lengthByFirstByte() const;

 private:
  std::shared_ptr<const CodepageTable> table_;
};

// The code page of that name, compared without case: gbk or cp936, gb18030, big5, cp950, utf-8 or
// utf8, utf-16 or utf16; on Windows also a code page's number. nullopt for a name not known, and on
// Windows for a code page other than GB18030 whose characters are longer than two bytes, or that
// moves ASCII.
std::optional<Codepage> codepageNamed(std::string_view name);

// The platform's code page: GBK on Linux, the system's ANSI code page on Windows.
Codepage defaultCodepage();

}  // namespace tessivar
