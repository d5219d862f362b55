// Character set conversion through the C library's iconv, shared by the POSIX code page and
// console.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivar {

// An iconv descriptor from `from` to `to`, opened on the calling thread's first use and kept for
// that thread's life, for that thread alone; (iconv_t)-1 when the C library has no such
// conversion.
iconv_t converter(const char* to, const char* from);

// Converts all of `text` with `cd`, appending to `out`. Where a byte sequence can't be converted,
// appends `stand_in` and skips `skip(rest)` bytes (at least one) of the rest. True when nothing
// had to be stood in for.
bool convert(iconv_t cd, std::string_view text, std::string& out, std::string_view stand_in,
             std::size_t (*skip)(std::string_view rest));

}  // namespace tessivar
