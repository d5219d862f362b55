// The anthology's code page: everything that knows how its bytes make characters.
//
// On Linux the code page is GBK (code page 936) whatever the locale, unless chosen otherwise; on
// Windows it is the system's ANSI code page (936 on a Simplified-Chinese system, 950 Big5 on a
// Traditional one, 65001 UTF-8 where so set). Every such code page keeps ASCII as it is and never
// uses CR or LF inside a longer character, so line breaks can be found byte by byte; but a
// character's later bytes may look like other characters' first bytes (in GBK, 【 is A1 BE, and the
// pair 〉 A1 B5 and 尽 BE A1 holds A1 BE across its two characters), so a match counts only where
// startsCharacter says so.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// Chooses the anthology's code page by its name, compared without case: gbk or cp936 (the
// default on Linux), gb18030, big5, cp950, utf-8 or utf8; on Windows, where the ANSI code page
// is the default, also a code page's number. Called before any text is read, if at all. False
// for a name not known, and nothing changes.
bool choose(std::string_view name);

// Checks that text is valid in the code page throughout, with no character cut off by its end,
// and notes in `marked`, in order, the offset of every line start (offset 0, and the byte after
// each CR LF, lone CR or LF) at which the bytes of `mark` follow (an empty mark is never noted).
// Where the code page spells one character in two ways (Big5 has a few, Shift-JIS hundreds),
// notes in `respelled`, in order, the offset of every character in its second spelling: the
// holder rewrites each with respell(), so that a search finds every copy. The text itself is
// never written. False when a byte sequence is not valid; `marked` and `respelled` are then
// unspecified.
bool check(std::string_view text, std::string_view mark, std::vector<std::size_t>& marked,
           std::vector<std::size_t>& respelled);

// Rewrites the character at `at`, which check() noted as a second spelling, to the spelling
// that encode() gives its character: both are two bytes long.
void respell(char* at);

// Whether a character starts at text[at] (at < text.size()), in text that check() accepted.
// `known` is a character start at or before `at`: the answer looks back no further than it,
// and moves it up to a character start at or before `at`, so that asking about rising offsets
// costs time in proportion to the text, however long its lines. Text changed since the check
// gets some answer, read only from text[known, at].
// In UTF-8, where a byte tells whether it starts a character, `known` moves up to the start of
// the character that holds text[at].
bool startsCharacter(std::string_view text, std::size_t at, std::size_t& known);

// `utf8` in the code page, or nullopt when one of its characters has no spelling there or
// does not come back as itself when its spelling is read (iconv drops Unicode's tag characters
// for GBK: spelled as nothing, they would be found everywhere). U+FFFD, which stands for bytes
// that were not text, is never spelled, so that such bytes match nothing.
std::optional<std::string> encode(std::string_view utf8);

// Appends `text`, bytes in the code page, to `out` as UTF-8. A byte sequence that is not valid
// (a file overwritten after it was checked) is shown as U+FFFD.
void toUtf8(std::string_view text, std::string& out);

// Whether `charset`, named as the C library's iconv names it, is the code page itself, so that
// text goes to a console in that character set as it is.
bool isCodepage(std::string_view charset);

}  // namespace tessivar
