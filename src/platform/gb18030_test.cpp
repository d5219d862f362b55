#include "platform/gb18030.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixture.h"
#include "platform/codepage.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

std::string read(std::string_view bytes) {
  std::string out;
  gb18030::toUtf8(bytes, out);
  return out;
}

std::string hex(std::string_view bytes) {
  std::string out;
  char two[3];
  for (const char b : bytes) {
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(b));
    out += two;
  }
  return out;
}

// The Windows build reads GB18030 by these tables: every pair and every four-byte form reads as
// iconv reads it, on Linux.
TEST(Gb18030Test, ReadsEveryCharacterAsIconvDoes) {
  for (int a = 0x81; a <= 0xFE; ++a) {
    for (int b = 0x40; b <= 0xFE; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      const auto text = testing::fromCharset("GB18030", two);
      if (text) {
        ASSERT_EQ(read(two), *text) << hex(two);
      }
    }
    for (int b = 0x30; b <= 0x39; ++b)
      for (int c = 0x81; c <= 0xFE; ++c)
        for (int d = 0x30; d <= 0x39; ++d) {
          const std::string four{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                 static_cast<char>(d)};
          const auto text = testing::fromCharset("GB18030", four);
          // A four-byte sequence that is none reads as four characters, the first U+FFFD.
          ASSERT_EQ(read(four), text ? *text : "\uFFFD" + four.substr(1, 1) + read(four.substr(2)))
              << hex(four);
        }
  }
}

// ...and every character is spelled as the Linux build spells it.
TEST(Gb18030Test, SpellsEveryCharacterAsLinuxDoes) {
  const Codepage linux = *codepageNamed("gb18030");
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string text = utf8Of(c);
    ASSERT_EQ(gb18030::fromUtf8(text), linux.encode(text)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Gb18030Test, BytesThatAreNoCharacter) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"\x80"
       "A",
       "\uFFFD"
       "A"},
      {"\xFF", "\uFFFD"},
      {"\x81", "\uFFFD"},  // cut off by the end
      {"\x81\x30\x81",
       "\uFFFD"
       "0\uFFFD"},  // a four-byte form cut off
      {"\x81\x7F"
       "B",
       "\uFFFD\x7F"
       "B"},  // 7F follows no lead byte
      {"\xFE\x39\xFE\x39"
       "C",
       "\uFFFD"
       "9\uFFFD"
       "9C"},  // past the last four-byte form
      {"\x95\x32\x82\x36"
       "1",
       "\U00020000"
       "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.bytes), c.shown) << hex(c.bytes);
}

TEST(Gb18030Test, SpellsNoTextThatIsNotValid) {
  EXPECT_EQ(gb18030::fromUtf8("\xFF"), std::nullopt);
  EXPECT_EQ(gb18030::fromUtf8("a\xE6\x9C"), std::nullopt);  // 月 cut off
  EXPECT_EQ(gb18030::fromUtf8("\uFFFD"), std::nullopt);     // stands for bytes that were no text
  EXPECT_EQ(gb18030::fromUtf8(""), "");
  EXPECT_EQ(gb18030::fromUtf8("a\U00020087"), "a\xFE\x51");  // two bytes, as iconv spells it
}

}  // namespace
}  // namespace tessivar
