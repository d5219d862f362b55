#include "text/visible.h"

#include <cstdio>

#include "text/utf8.h"

namespace tessivar {
namespace {

// visible(), or visibleText() with `layout`.
std::string written(std::string_view utf8, bool layout) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t from = at;
    const char32_t c = utf8Next(utf8, at);
    // U+FFFD itself takes three bytes: from one, it stands for a byte that is no character.
    const bool stray = c == 0xFFFD && at - from == 1;
    char code[8];
    if (layout && (c == '\t' || c == '\n' || c == '\r')) {
      out += static_cast<char>(c);
    } else if (c == 0x1B) {
      out += "\\e";
    } else if (stray || c < 0x20 || c == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02X",
                    stray ? static_cast<unsigned char>(utf8[from]) : static_cast<unsigned>(c));
      out += code;
    } else if (c >= 0x80 && c <= 0x9F) {
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      out += code;
    } else {
      out.append(utf8.substr(from, at - from));
    }
  }
  return out;
}

}  // namespace

std::string visible(std::string_view utf8) { return written(utf8, false); }

std::string visibleText(std::string_view utf8) { return written(utf8, true); }

}  // namespace tessivar
