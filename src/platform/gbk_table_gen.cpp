// Build-time generator: asks the C library's iconv which GBK bytes and byte pairs are valid and
// prints them as bit sets for the checking pass, so that no table is typed by hand.
#include <iconv.h>

#include <cstdint>
#include <cstdio>

namespace {

bool valid(iconv_t cd, const char* in, std::size_t n) {
  char buffer[8];
  char* src = const_cast<char*>(in);
  char* dst = buffer;
  std::size_t left = n;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1) && left == 0 &&
         dst != buffer;
}

void print(const char* name, const std::uint64_t* bits, std::size_t words) {
  std::printf("constexpr std::uint64_t %s[%zu] = {\n", name, words);
  for (std::size_t k = 0; k < words; ++k)
    std::printf("0x%016llxull,%s", static_cast<unsigned long long>(bits[k]),
                k % 4 == 3 ? "\n" : " ");
  std::printf("};\n");
}

}  // namespace

int main() {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open GBK");
    return 1;
  }
  // Bit b: the byte b alone is a character.
  static std::uint64_t single[4];
  // Bit (first << 8 | second): the pair is one character.
  static std::uint64_t pair[1024];
  for (int first = 0; first <= 0xFF; ++first) {
    const char one[1] = {static_cast<char>(first)};
    if (valid(cd, one, 1)) single[first / 64] |= std::uint64_t{1} << (first % 64);
    for (int second = 0; second <= 0xFF; ++second) {
      const char two[2] = {static_cast<char>(first), static_cast<char>(second)};
      // A valid single byte followed by another is two characters, not one.
      if (!valid(cd, one, 1) && valid(cd, two, 2)) {
        const int k = first << 8 | second;
        pair[k / 64] |= std::uint64_t{1} << (k % 64);
      }
    }
  }
  iconv_close(cd);
  std::printf("// Generated at build time from iconv's GBK converter. Do not edit.\n");
  print("kGbkSingle", single, 4);
  print("kGbkPair", pair, 1024);
  // The same pairs a byte each, indexed by the pair read as a little-endian 16-bit number
  // (first | second << 8), for the checking pass's inner loop.
  std::printf("constexpr unsigned char kGbkPairByte[256 * 256] = {\n");
  for (int k = 0; k < 256 * 256; ++k) {
    const int first = k & 0xFF, second = k >> 8, bit = first << 8 | second;
    std::printf("%d,%s", static_cast<int>((pair[bit / 64] >> (bit % 64)) & 1),
                k % 64 == 63 ? "\n" : "");
  }
  std::printf("};\n");
  return 0;
}
