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

namespace {

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The one character that `text` holds, or 0 if it holds more or fewer.
char32_t single(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const std::size_t n = std::strlen(text);
  if (n == 0) return 0;
  std::size_t length = s[0] < 0x80 ? 1 : s[0] < 0xE0 ? 2 : s[0] < 0xF0 ? 3 : 4;
  if (length != n) return 0;
  char32_t c = length == 1 ? s[0] : s[0] & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = c << 6 | (s[k] & 0x3F);
  return c;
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
    const std::string in = utf8(c);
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
