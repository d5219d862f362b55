// The character set a POSIX terminal speaks, the locale's, and the conversions between it and the
// UTF-8 that the reader and the key decoder (keys.h) work in.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace tessivar {

class TerminalCharset {
 public:
  // The character set named `codeset` (as nl_langinfo(CODESET) names it). UTF-8, plain ASCII
  // and a character set iconv can't convert are taken as UTF-8: bytes pass unchanged.
  explicit TerminalCharset(const char* codeset);

  // Appends the bytes read from the terminal to `utf8` as UTF-8. A character cut off by the end
  // of `bytes` is held for the next call; a byte that starts no character becomes a byte 0xFF,
  // which the key decoder takes as a key of no use (kOther).
  void decode(std::string_view bytes, std::string& utf8);

  // Whether the start of a character is held.
  bool holding() const { return !held_.empty(); }

  // No byte came to finish the held character: appends a 0xFF for each of its bytes.
  void release(std::string& utf8);

  // Appends `utf8` to `out` in the terminal's character set; a '?' for each column (columns(),
  // text/width.h) of a character it can't spell, so that what follows stays in its column.
  void encode(std::string_view utf8, std::string& out) const;

 private:
  iconv_t in_ = reinterpret_cast<iconv_t>(-1);   // to UTF-8; -1: none needed
  iconv_t out_ = reinterpret_cast<iconv_t>(-1);  // from UTF-8
  std::string held_;
};

}  // namespace tessivar
