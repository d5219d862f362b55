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

// At a terminal, the anthology's control characters but tabs and line breaks are written out,
// whether the device takes the text's bytes or its own; anywhere else the bytes stay as stored.
// Text over 64 KiB goes in pieces: only the piece that holds the control changes.
TEST(StartTest, ControlCharactersWrittenOutOnlyAtATerminal) {
  const std::string moons(40000, 'm');
  const struct {
    const char* codepage;
    const char* charset;
    bool terminal;
    std::string text, shown;
  } cases[] = {
      {"gbk", "GBK", false, gbk("甲\x1b]0;x\x07乙\r\n"), gbk("甲\x1b]0;x\x07乙\n")},
      {"gbk", "GBK", true, gbk("甲\x1b]0;x\x07乙\r\n"), gbk("甲\\e]0;x\\x07乙\n")},
      {"gbk", "UTF-8", false, gbk("甲\x1b[31m\t乙\r"), "甲\x1b[31m\t乙\n"},
      {"gbk", "UTF-8", true, gbk("甲\x1b[31m\t乙\r"), "甲\\e[31m\t乙\n"},
      {"gbk", "UTF-8", true, gbk("甲\x7f\x01\x0c乙") + "\x80", "甲\\x7F\\x01\\x0C乙€"},
      {"utf-8", "UTF-8", true,
       "十\xc2\x9b"
       "31m\xc2\xb7\n",
       "十\\u009B31m·\n"},
      {"utf-8", "UTF-8", false,
       "十\xc2\x9b"
       "31m\n",
       "十\xc2\x9b"
       "31m\n"},
      {"big5", "UTF-8", true, "\xA4\x51\x80", "十\\u0080"},
      {"gb18030", "UTF-8", true,
       "\x81\x30\x83\x37"
       "31m",
       "\\u009B31m"},
      {"gbk", "GBK", true, moons + gbk("甲\r\n") + moons + "\x1b" + moons,
       moons + gbk("甲\n") + moons + "\\e" + moons},
  };
  for (const auto& c : cases) {
    std::string shown;
    Console console;
    // The device's own form: the code page of its character set, else UTF-8.
    const std::optional<Codepage> device = codepageNamed(c.charset);
    console.fromUtf8 = [&device](std::string_view text, std::string& out) {
      out += *device->encode(text);
    };
    console.put = [&shown](std::string_view bytes) {
      shown.append(bytes);
      return true;
    };
    console.charset = c.charset;
    console.visibleControls = c.terminal;
    tell(console, *codepageNamed(c.codepage));
    writeText(console, c.text);
    ASSERT_TRUE(flush(console));
    EXPECT_EQ(shown, c.shown) << c.codepage << " to " << c.charset
                              << (c.terminal ? ", a terminal" : "");
  }
}

}  // namespace
}  // namespace tessivar
