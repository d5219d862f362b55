// The anthology loader: the file's text, or why there is none. It writes nothing; what the
// reader sees of either is dialogue/start's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "anthology/texts.h"
#include "platform/codepage.h"

namespace tessivar {

// Why the anthology gave no text.
enum class ReadError {
  kMissing,     // no such file
  kNotRegular,  // a folder, a FIFO, a device
  kUnreadable,  // it exists but can't be read
  kInvalid,     // it is not text in the code page
  kShrunk,      // it has shrunk under the program
  // The system can't convert the code page (iconv lacks its converter): no fault of the file,
  // which is not looked at.
  kUnconvertible,
};

struct Failure {
  ReadError why = ReadError::kMissing;
  // For kInvalid: the offset in the file (a byte-order mark counted) of the first byte that
  // begins no character of the code page.
  std::size_t at = 0;
  // For kInvalid: another code page that the program reads, in which the file looks like text,
  // so that -e `option` would likely read it; `looksLike` is its name as messages give it
  // (Codepage::name). Both are empty when there is none. A byte-order mark says UTF-16 (FF FE or
  // FE FF) or UTF-8 (EF BB BF) whatever follows it; otherwise it is the first of UTF-8, GBK,
  // Big5, CP950 and GB18030 in which the file is valid throughout.
  std::string looksLike = "";
  std::string option = "";
};

// The text, or why there is none.
struct Read {
  std::optional<Texts> texts;
  Failure failure;  // when there is no text
};

// Reads the whole file `fn` (a path as the command line gave it) and checks that it is valid in
// `codepage` throughout. A byte-order mark at the file's start is no part of the text. A UTF-16
// file (Codepage::isUtf16) is converted to UTF-8 once, and its text is that copy, in memory of
// the program's own (on Linux alongside the file's mapping while it is converted); an offset of
// kInvalid is one in the file. A code
// page that the system can't convert (Codepage::converts) gives kUnconvertible before the file
// is opened: its text could be neither shown nor searched.
Read read(const std::string& fn, const Codepage& codepage);

// The text of `file` in `codepage` (a UTF-16 file's converted to UTF-8, then checked as UTF-8),
// its headings noted and its second spellings rewritten; or, when it is not valid in the code
// page, kInvalid with the offset of its first byte that is not text (and the code page it looks
// like being in, which costs a pass over it for each code page tried, only then); kUnreadable
// when a second spelling can't be rewritten, or no memory can be had for a UTF-16 file's text;
// kShrunk when a UTF-16 file shrank while it was converted.
Read index(File file, const Codepage& codepage);

}  // namespace tessivar
