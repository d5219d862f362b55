#include "dialogue/start.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace tessivar {
namespace {

using testing::gbk;

// The anthology's text goes to a device as it is only where the device's character set is the
// code page (named as the platform names it, without regard to case), every line break then as
// the device's own; elsewhere through UTF-8, every line break as LF.
TEST(StartTest, TextPassesUnchangedOnlyInItsOwnCharacterSet) {
  const std::string lines = gbk("甲\r\n乙\r丙\n");
  const struct {
    const char* codepage;
    const char* charset;
    std::string_view lineBreak;
    std::string text, shown;
  } cases[] = {
      {"gbk", "GBK", "\r\n", lines, gbk("甲\r\n乙\r\n丙\r\n")},
      {"gbk", "cp936", "\n", lines, gbk("甲\n乙\n丙\n")},
      {"gbk", "UTF-8", "\n", lines, "甲\n乙\n丙\n"},
      {"gbk", "", "\n", lines, "甲\n乙\n丙\n"},  // a device that takes no code page's bytes
      {"big5", "GBK", "\n", "\xA4\x51\r\n", "十\n"},
      {"utf-8", "utf8", "\r\n", "十\n", "十\r\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    Console console;
    console.fromUtf8 = [](std::string_view text, std::string& out) { out.append(text); };
    console.put = [&shown](std::string_view bytes) {
      shown.append(bytes);
      return true;
    };
    console.charset = c.charset;
    console.lineBreak = c.lineBreak;
    tell(console, *codepageNamed(c.codepage));
    writeText(console, c.text);
    ASSERT_TRUE(flush(console));
    EXPECT_EQ(shown, c.shown) << c.codepage << " to " << c.charset;
  }
}

}  // namespace
}  // namespace tessivar
