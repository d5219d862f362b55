#include "text/visible.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(VisibleTest, ControlCharactersWrittenOut) {
  const struct {
    std::string_view text, shown;
  } cases[] = {
      {"明月", "明月"},
      {"\x1b[2J\x1b]0;x\x07", "\\e[2J\\e]0;x\\x07"},
      {"a\x7f\tb\n\r", "a\\x7F\\x09b\\x0A\\x0D"},
      {std::string_view("\0", 1), "\\x00"},
      {"\xc2\x9b"
       "31m\xc2\x85",
       "\\u009B31m\\u0085"},
      {"\xc2\xa0\xe3\x80\x80", "\xc2\xa0\xe3\x80\x80"},  // spaces, not controls
      {"\xff\x1b\x9b", "\\xFF\\e\\x9B"},                 // stray bytes, a lone CSI among them
      {"\\e", "\\e"},
      {"\xef\xbf\xbd\xef\xbf", "\xef\xbf\xbd\\xEF\\xBF"},  // U+FFFD is text; cut off, it is not
  };
  for (const auto& c : cases) EXPECT_EQ(visible(c.text), c.shown) << c.shown;
}

// The anthology's text keeps its tabs and line breaks; every other control is written out as
// visible() writes it.
TEST(VisibleTest, TextKeepsItsLayout) {
  const struct {
    std::string_view text, shown;
  } cases[] = {
      {"明\t月\r\n光\r\n", "明\t月\r\n光\r\n"},
      {"\x1b]0;PWNED\x07\n", "\\e]0;PWNED\\x07\n"},
      {"\x0b\x0c\x7f\x01", "\\x0B\\x0C\\x7F\\x01"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009F\xc2\xa0"},
      {"\xff", "\\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tessivar
