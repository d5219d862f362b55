// The start of the dialogue: how the console shows the anthology's text, and the preamble, or
// why there is none.
#pragma once

#include <string>

#include "anthology/poem_index.h"
#include "anthology/read.h"
#include "platform/codepage.h"
#include "platform/console.h"

namespace tessivar {

// Tells `console` how to show text in `codepage`: converted to UTF-8 by the code page, cut into
// pieces where its characters start, and passed on unchanged where the device's character set
// (console.charset) is the code page. Called once the code page is chosen, before any of the
// anthology's text is written.
void tell(Console& console, const Codepage& codepage);

// Starts the dialogue on what read() gave for the file `fn` in `codepage`: writes the preamble
// (every line before the first section heading, as stored, each line break as LF; under the
// reader options, given the text's `poems`, before its first heading by their stricter rule) and
// the preamble rule, and flushes. Nothing of the file is written unless all of it is valid: when
// there is no text, or the file shrinks while the preamble is written, writes the failure as
// failed() does. True when the dialogue can go on; false after a failure, or when the console
// fails.
bool start(const std::string& fn, const Read& read, const Codepage& codepage, Console& console,
           const PoemIndex* poems = nullptr);

// Writes the file error message for `fn` and flushes, then the reason, one line of it, through
// console.complain: a message() of the file's name "：" and what is wrong, in `codepage`'s name for
// text that is not valid, with the ordinal of its first byte that is not (the file's first byte
// is byte 1) and, where the file looks like text in another code page (Failure::looksLike), a
// hint to name that one with -e. For a code page that the system can't convert, the line names
// the code page and no file.
void failed(const std::string& fn, const Failure& failure, const Codepage& codepage,
            Console& console);

// The line for console.complain when the file `fn` is too large for the reader options to read
// as poems (indexPoems() gives none).
std::string tooLargeForPoems(const std::string& fn);

// That reason line, as failed() gives it to console.complain.
std::string complaint(const std::string& fn, const Failure& failure, const Codepage& codepage);

}  // namespace tessivar
