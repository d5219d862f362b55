// Build-time generator: asks OpenCC (its t2s configuration, character by character) which
// characters have a simplified form, and prints them as a sorted table, so that the program,
// the Windows build included, carries the mapping without the library.
//
// usage: fold_table_gen > fold_table.inc
#include <opencc.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/utf8.h"

namespace {

// The one character that `text` holds, or 0 if it holds more or fewer.
char32_t single(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t n = tessivar::utf8Length(text);
  return n == text.size() ? tessivar::utf8Decode(text, n) : 0;
}

}  // namespace

int main() {
  opencc_t t2s = opencc_open("t2s.json");
  if (t2s == reinterpret_cast<opencc_t>(-1)) {
    std::fprintf(stderr, "opencc: %s\n", opencc_error());
    return 1;
  }
  std::printf(
      "// Generated at build time from OpenCC's t2s, character by character. Do not edit.\n");
  std::printf("constexpr char32_t kSimplified[][2] = {\n");
  std::size_t count = 0;
  for (char32_t c = 0x80; c <= 0x3134F; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string in = tessivar::utf8Of(c);
    char* out = opencc_convert_utf8(t2s, in.data(), in.size());
    if (out == nullptr) continue;
    const char32_t simplified = single(out);
    opencc_convert_utf8_free(out);
    if (simplified != 0 && simplified != c) {
      std::printf("{0x%X, 0x%X},%s", static_cast<unsigned>(c), static_cast<unsigned>(simplified),
                  ++count % 6 == 0 ? "\n" : " ");
    }
  }
  std::printf("};\n");
  opencc_close(t2s);
  return 0;
}
