// Build-time generator: asks the C library's iconv how every GBK byte and byte pair decodes
// and prints the lookup tables that the fast decoder uses, so that no table is typed by hand.
//
// Each entry packs a character's UTF-8 form for a little-endian store: bytes 0..2 hold the
// UTF-8 bytes, byte 3 their count; 0 marks a sequence that iconv rejects.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

std::uint32_t ask(iconv_t cd, const char* in, std::size_t n) {
  char buffer[8];
  char* src = const_cast<char*>(in);
  char* dst = buffer;
  std::size_t left = n;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0) return 0;
  const std::size_t len = sizeof buffer - room;
  if (len == 0 || len > 3) return 0;
  std::uint32_t entry = static_cast<std::uint32_t>(len) << 24;
  for (std::size_t k = 0; k < len; ++k)
    entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[k])) << (8 * k);
  return entry;
}

}  // namespace

int main() {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open GBK");
    return 1;
  }
  std::printf("// Generated at build time from iconv's GBK converter. Do not edit.\n");
  std::printf("constexpr std::uint32_t kGbkSingle[128] = {\n");
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char in[1] = {static_cast<char>(b)};
    std::printf("0x%08x,%s", ask(cd, in, 1), (b & 7) == 7 ? "\n" : "");
  }
  std::printf("};\n");
  // Indexed by a byte pair read as a little-endian 16-bit number: lead + (trail << 8). Entries
  // whose first byte is no lead byte stay 0.
  std::printf("constexpr std::uint32_t kGbkDouble[256 * 256] = {\n");
  for (int trail = 0; trail <= 0xFF; ++trail) {
    for (int lead = 0; lead <= 0xFF; ++lead) {
      const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const bool isLead = lead >= 0x81 && lead <= 0xFE;
      std::printf("0x%08x,%s", isLead ? ask(cd, in, 2) : 0u, (lead & 7) == 7 ? "\n" : "");
    }
  }
  std::printf("};\n");
  iconv_close(cd);
  return 0;
}
