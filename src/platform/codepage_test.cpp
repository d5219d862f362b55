#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace tessivar {
namespace {

using testing::gbk;

bool viaIconv(iconv_t cd, std::string_view bytes) {
  char buffer[64];
  char* src = const_cast<char*>(bytes.data());
  std::size_t left = bytes.size();
  char* dst = buffer;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1) && left == 0;
}

bool checked(std::string bytes) {
  std::vector<std::size_t> marked;
  return check(bytes.data(), bytes.size(), "", marked);
}

TEST(CodepageTest, ChecksLikeIconvOnEveryByteAndPair) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::size_t valid = 0;
  for (int first = 0; first <= 0xFF; ++first) {
    const std::string single(1, static_cast<char>(first));
    ASSERT_EQ(checked(single), viaIconv(cd, single)) << std::hex << first;
    for (int second = 0; second <= 0xFF; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      const bool expected = viaIconv(cd, pair);
      ASSERT_EQ(checked(pair), expected) << std::hex << first << ' ' << second;
      valid += expected;
    }
  }
  iconv_close(cd);
  EXPECT_GT(valid, 16641u + 20000u);  // beyond pairs of one-byte characters: GBK's own
}

TEST(CodepageTest, NotesLinesThatBeginWithTheMark) {
  const std::string mark = gbk("第");
  const struct {
    std::string text;
    std::vector<std::size_t> marked;
  } cases[] = {
      {gbk("第一\n第二"), {0, 5}},
      {gbk("甲\r\n第\r第\n\r第"), {4, 7, 11}},
      {gbk("甲第\n 第\n"), {}},                      // not first in its line
      {gbk("第"), {0}},                              // the whole file
      {gbk("\n") + mark.substr(0, 1) + "\x40", {}},  // only the mark's first byte
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::vector<std::size_t> marked;
    ASSERT_TRUE(check(text.data(), text.size(), mark, marked)) << c.text;
    EXPECT_EQ(marked, c.marked) << c.text;
  }
}

// Character starts, asked about every offset in turn with one `known` carried along (as a scan
// does) and each offset afresh from 0, against a walk from the first byte.
TEST(CodepageTest, CharacterStarts) {
  const std::string texts[] = {
      gbk("尽尽【"),                    // BE A1 BE A1 A1 BE: 【 across 尽尽, then 【 itself
      gbk("〉第第"),                    // A1 B5 B5 DA B5 DA
      gbk("a第\r\n，。A") + "\x80",     // ASCII, breaks and the one-byte euro sign between pairs
      gbk("乙@") + "\x81\x40\x81\x40",  // trail bytes in the ASCII range
  };
  for (const std::string& text : texts) {
    std::vector<bool> starts(text.size(), false);
    for (std::size_t k = 0; k < text.size();) {
      starts[k] = true;
      const std::string one = text.substr(k, 1);
      k += checked(one) ? 1 : 2;
    }
    std::size_t known = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      EXPECT_EQ(startsCharacter(text, at, known), starts[at]) << text << " at " << at;
      EXPECT_TRUE(known <= at && starts[known]) << text << " at " << at;
      std::size_t fresh = 0;
      EXPECT_EQ(startsCharacter(text, at, fresh), starts[at]) << text << " at " << at;
    }
  }
}

TEST(CodepageTest, ConvertsEntriesInAndLinesOut) {
  EXPECT_EQ(encode("床前明月光，€ a"), gbk("床前明月光，") + "\x80 a");
  EXPECT_EQ(encode("\xEF\xBF\xBD"), std::nullopt);  // U+FFFD: bytes that were not text
  EXPECT_EQ(encode("月😀"), std::nullopt);
  EXPECT_EQ(encode(""), "");

  std::string out = "x";
  toUtf8(gbk("【静夜思】\r\n") + "\x80", out);
  EXPECT_EQ(out, "x【静夜思】\r\n€");
  out.clear();
  toUtf8("a\xFF" + gbk("月"), out);  // overwritten since the check
  EXPECT_EQ(out, "a\xEF\xBF\xBD月");

  EXPECT_TRUE(isCodepage("GBK"));
  EXPECT_TRUE(isCodepage("cp936"));
  EXPECT_FALSE(isCodepage("GB18030"));
  EXPECT_FALSE(isCodepage("UTF-8"));
}

}  // namespace
}  // namespace tessivar
