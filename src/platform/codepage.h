// Reading text in the anthology's legacy code page as UTF-8.
//
// On Linux the code page is GBK (code page 936) whatever the locale. Input may arrive in
// pieces: a character or a CR LF pair cut by the end of one piece is completed by the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// What one piece leaves for the next.
struct Decoding {
  std::string carry;     // the bytes of an incomplete character
  bool afterCr = false;  // the last byte was a CR, so an LF that follows is part of its break
};

// The most UTF-8 bytes that decoding `n` input bytes can write, plus the slack that `decode`
// may scribble past its result.
std::size_t decodedBound(std::size_t n);

// Decodes `in`, preceded by whatever `state` carries, writing UTF-8 from `out`, with every line
// break (CR LF, a lone CR, LF) written as a single LF; for each LF it appends to `ends` the
// offset just past it, counted from `base` (at or before `out`; offsets must fit in 32 bits).
// Requires room for decodedBound(in.size() + state.carry.size()) bytes at `out`. Returns the
// end of what it wrote, or nullptr when the input holds a byte sequence that is not valid in the
// code page.
char* decode(Decoding& state, std::string_view in, const char* base, char* out,
             std::vector<std::uint32_t>& ends);

// True when the input so far ended on a character boundary.
bool finished(const Decoding& state);

}  // namespace tessivar
