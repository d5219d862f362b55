// The anthology loader.
#pragma once

#include <string>

#include "anthology/texts.h"
#include "platform/console.h"

namespace tessivar {

// The anthology's base name; the file is TxtName + ".txt" in the working directory.
inline constexpr std::string_view TxtName = "Tessivar";

// Reads and decodes the whole file `fn`, splits it into lines (LF, CR LF and a lone CR each end
// a line), writes the preamble (every line before the first section heading, as stored) and the
// preamble rule, and returns the lines. When the file can't be read or decoded, or the preamble
// can't be written, writes the error message instead and returns no lines; nothing of the file
// is written unless all of it decodes.
Texts read(const std::string& fn, Console& console);

}  // namespace tessivar
