// The anthology loader.
#pragma once

#include <optional>
#include <string>

#include "anthology/texts.h"
#include "platform/console.h"

namespace tessivar {

// The anthology's base name; the file is TxtName + ".txt" in the working directory.
inline constexpr std::string_view TxtName = "Tessivar";

// Reads the whole file `fn` (a path as the command line gave it), checks that it is valid in
// `codepage` throughout, writes the preamble (every line before the first section heading, as
// stored, each line break as LF) and the preamble rule, and returns the text. A byte-order mark
// at the file's start is no part of the text. When the file can't be read or checked, or the
// preamble can't be written, writes the error message instead and returns nullopt; nothing of
// the file is written unless all of it is valid.
std::optional<Texts> read(const std::string& fn, const Codepage& codepage, Console& console);

// Writes the error message for the file `fn`.
void failed(const std::string& fn, Console& console);

// The text of `file` in `codepage`, its headings noted and its second spellings rewritten, or
// nullopt when it is not valid in the code page.
std::optional<Texts> index(File file, const Codepage& codepage);

}  // namespace tessivar
