// Build-time generator: asks the C library's iconv which bytes and byte sequences are valid in
// each code page the program reads on Linux, and prints them as tables for the checking pass,
// so that no table is typed by hand.
//
// usage: codepage_table_gen NAME=ICONV_NAME[+quads]...
// Prints, for each code page NAME: k<NAME>Single (bit b: byte b alone is a character),
// k<NAME>Pair (indexed first | second << 8: 0 no character, 1 a character, 2 a character that
// the code page also spells another way), k<NAME>Own (for each pair marked 2, the pair and the
// spelling that iconv gives its character) and, with "quads", k<NAME>Quad (bit (a-0x81) * 12600
// + (b-0x30) * 1260 + (c-0x81) * 10 + (d-0x30): the four bytes a b c d are a character).
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The UTF-8 text of `in`, or an empty vector when iconv rejects it.
std::vector<char> decode(iconv_t cd, const char* in, std::size_t n) {
  char buffer[16];
  char* src = const_cast<char*>(in);
  char* dst = buffer;
  std::size_t left = n;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0) return {};
  return std::vector<char>(buffer, dst);
}

std::vector<char> encode(iconv_t cd, const std::vector<char>& utf8) {
  char buffer[16];
  char* src = const_cast<char*>(utf8.data());
  char* dst = buffer;
  std::size_t left = utf8.size();
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0) return {};
  return std::vector<char>(buffer, dst);
}

// Prints the tables of one code page.
int print(const char* name, const char* iconvName, bool quads) {
  iconv_t in = iconv_open("UTF-8", iconvName);
  iconv_t out = iconv_open(iconvName, "UTF-8");
  if (in == reinterpret_cast<iconv_t>(-1) || out == reinterpret_cast<iconv_t>(-1)) {
    std::perror(iconvName);
    return 1;
  }
  std::printf("// Generated at build time from iconv's %s converter. Do not edit.\n", iconvName);
  std::uint64_t single[4] = {};
  for (int b = 0; b < 256; ++b) {
    const char one = static_cast<char>(b);
    if (!decode(in, &one, 1).empty()) single[b / 64] |= std::uint64_t{1} << (b % 64);
  }
  std::printf("constexpr std::uint64_t k%sSingle[4] = {", name);
  for (const std::uint64_t word : single)
    std::printf("0x%016llxull, ", static_cast<unsigned long long>(word));
  std::printf("};\n");

  std::vector<unsigned> own;
  std::printf("constexpr unsigned char k%sPair[256 * 256] = {\n", name);
  for (int k = 0; k < 256 * 256; ++k) {
    const int first = k & 0xFF, second = k >> 8;
    int mark = 0;
    const bool alone = (single[first / 64] >> (first % 64)) & 1;
    const char two[2] = {static_cast<char>(first), static_cast<char>(second)};
    const std::vector<char> text = alone ? std::vector<char>() : decode(in, two, 2);
    if (!text.empty()) {
      mark = 1;
      const std::vector<char> back = encode(out, text);
      if (back.size() == 2 && (back[0] != two[0] || back[1] != two[1])) {
        mark = 2;
        own.push_back(static_cast<unsigned>(first << 24 | second << 16 |
                                            static_cast<unsigned char>(back[0]) << 8 |
                                            static_cast<unsigned char>(back[1])));
      }
    }
    std::printf("%d,%s", mark, k % 64 == 63 ? "\n" : "");
  }
  std::printf("};\n");
  std::printf("constexpr std::uint32_t k%sOwn[] = {0", name);
  for (const unsigned pair : own) std::printf(", 0x%08x", pair);
  std::printf("};\n");

  if (quads) {
    std::vector<std::uint64_t> bits(126 * 10 * 126 * 10 / 64 + 1);
    for (int a = 0x81; a <= 0xFE; ++a)
      for (int b = 0x30; b <= 0x39; ++b)
        for (int c = 0x81; c <= 0xFE; ++c)
          for (int d = 0x30; d <= 0x39; ++d) {
            const char four[4] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                  static_cast<char>(d)};
            if (decode(in, four, 4).empty()) continue;
            const int k = (a - 0x81) * 12600 + (b - 0x30) * 1260 + (c - 0x81) * 10 + (d - 0x30);
            bits[k / 64] |= std::uint64_t{1} << (k % 64);
          }
    std::printf("constexpr std::uint64_t k%sQuad[%zu] = {\n", name, bits.size());
    for (std::size_t k = 0; k < bits.size(); ++k)
      std::printf("0x%llxull,%s", static_cast<unsigned long long>(bits[k]), k % 8 == 7 ? "\n" : "");
    std::printf("};\n");
  }
  iconv_close(in);
  iconv_close(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "usage: codepage_table_gen NAME=ICONV_NAME[+quads]...\n");
      return 2;
    }
    const bool quads = arg.ends_with("+quads");
    if (quads) arg.resize(arg.size() - 6);
    const std::string name = arg.substr(0, equals), iconvName = arg.substr(equals + 1);
    if (print(name.c_str(), iconvName.c_str(), quads) != 0) return 1;
  }
  return 0;
}
