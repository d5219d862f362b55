#include "text/caseless.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(CaselessTest, OnlyAsciiLettersDifferInCase) {
  const struct {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"UTF-8", "utf-8", true}, {"Gb18030", "gB18030", true},
      {"", "", true},           {"gbk", "gbk2", false},           // a prefix
      {"gbk", "", false},       {"[\\]^_", "{|}~\x7f", false},    // 0x20 apart, but no letters
      {"@", "`", false},        {"\xC3\x84", "\xC3\xA4", false},  // Ä and ä: not ASCII
      {"I", "\xC4\xB1", false},  // nor the dotless i of a Turkish locale
  };
  for (const auto& c : cases) {
    EXPECT_EQ(caselessEqual(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(caselessEqual(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

}  // namespace
}  // namespace tessivar
