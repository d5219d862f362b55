#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

namespace tessivar {
namespace {

// Line breaks as decode() writes them: CR LF and a lone CR become LF.
std::string folded(std::string text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r') {
      out += '\n';
      if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      out += text[k];
    }
  }
  return out;
}

// What iconv makes of `bytes` as GBK, breaks folded, or nullopt if it rejects them.
std::optional<std::string> viaIconv(iconv_t cd, std::string_view bytes) {
  char buffer[64];
  char* src = const_cast<char*>(bytes.data());
  std::size_t left = bytes.size();
  char* dst = buffer;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0)
    return std::nullopt;
  return folded(std::string(buffer, dst));
}

// The decoder's text, checking that it noted the end of every line.
std::optional<std::string> viaDecoder(std::string_view bytes) {
  Decoding state;
  std::string out(decodedBound(bytes.size()), '\0');
  std::vector<std::uint32_t> ends;
  char* end = decode(state, bytes, out.data(), out.data(), ends);
  if (end == nullptr || !finished(state)) return std::nullopt;
  out.resize(static_cast<std::size_t>(end - out.data()));
  std::vector<std::uint32_t> expected;
  for (std::size_t k = 0; k < out.size(); ++k)
    if (out[k] == '\n') expected.push_back(static_cast<std::uint32_t>(k + 1));
  EXPECT_EQ(ends, expected);
  return out;
}

TEST(CodepageTest, AgreesWithIconvOnEveryByteAndPair) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::size_t valid = 0;
  for (int first = 0; first <= 0xFF; ++first) {
    const std::string single(1, static_cast<char>(first));
    ASSERT_EQ(viaDecoder(single), viaIconv(cd, single)) << std::hex << first;
    for (int second = 0; second <= 0xFF; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      const auto expected = viaIconv(cd, pair);
      ASSERT_EQ(viaDecoder(pair), expected) << std::hex << first << ' ' << second;
      valid += expected.has_value();
    }
  }
  iconv_close(cd);
  EXPECT_GT(valid, 20000u);  // GBK's double-byte codes really were exercised
}

TEST(CodepageTest, PiecesDecodeLikeTheWhole) {
  const std::string whole = "\xB5\xDA\xD2\xBB a\r\n\r\r\xA1\xBE\x80\r";  // 第一 a【€ and breaks
  const auto expected = viaDecoder(whole);
  ASSERT_TRUE(expected.has_value());
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    Decoding state;
    std::string out(decodedBound(whole.size()), '\0');
    std::vector<std::uint32_t> ends;
    char* end = decode(state, std::string_view(whole).substr(0, cut), out.data(), out.data(), ends);
    ASSERT_NE(end, nullptr);
    end = decode(state, std::string_view(whole).substr(cut), out.data(), end, ends);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(finished(state));
    EXPECT_EQ(std::string(out.data(), end), *expected) << "cut at " << cut;
    EXPECT_EQ(ends.size(), 4u) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace tessivar
