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
  // For kInvalid, in a code page other than UTF-8: the file looks like UTF-8 (it is valid UTF-8
  // throughout, or starts with UTF-8's byte-order mark), so that -e utf-8 would likely read it.
  bool looksUtf8 = false;
};

// The text, or why there is none.
struct Read {
  std::optional<Texts> texts;
  Failure failure;  // when there is no text
};

// Reads the whole file `fn` (a path as the command line gave it) and checks that it is valid in
// `codepage` throughout. A byte-order mark at the file's start is no part of the text. A code
// page that the system can't convert (Codepage::converts) gives kUnconvertible before the file
// is opened: its text could be neither shown nor searched.
Read read(const std::string& fn, const Codepage& codepage);

// The text of `file` in `codepage`, its headings noted and its second spellings rewritten; or,
// when it is not valid in the code page, kInvalid with the offset of its first byte that is not
// text (and whether the file looks like UTF-8, which costs a second pass over it only then);
// kUnreadable when a second spelling can't be rewritten.
Read index(File file, const Codepage& codepage);

}  // namespace tessivar
