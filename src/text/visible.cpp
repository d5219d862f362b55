#include "text/visible.h"

#include <cstdio>

#include "text/utf8.h"

namespace tessivar {

std::string visible(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t n = utf8Length(utf8.substr(at));
    const char32_t c = n == 0 ? 0xFFFD : utf8Decode(utf8.substr(at), n);
    const std::size_t length = n == 0 ? 1 : n;
    char code[8];
    if (c == 0x1B) {
      out += "\\e";
    } else if (n == 0 || c < 0x20 || c == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02X",
                    n == 0 ? static_cast<unsigned char>(utf8[at]) : static_cast<unsigned>(c));
      out += code;
    } else if (c >= 0x80 && c <= 0x9F) {
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      out += code;
    } else {
      out.append(utf8.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace tessivar
