#include "text/width.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(WidthTest, ColumnsOfCharacters) {
  const struct {
    char32_t c;
    int columns;
  } cases[] = {
      {U'a', 1},          {U' ', 1},  {U'~', 1},  {U'\t', 1},  // drawn as a space
      {U'\u00E9', 1},                                          // é, precomposed
      {U'\u00AD', 1},  // the soft hyphen, though a format character
      {U'\u0301', 0},  // combining acute
      {U'\u20DD', 0},  // combining enclosing circle (Me)
      {U'\u200B', 0},  // zero width space (Cf)
      {U'\uFEFF', 0},  // the byte-order mark (Cf)
      {U'汉', 2},         {U'【', 2}, {U'】', 2}, {U'\uFF0C', 2},  // ， full-width comma (F)
      {U'\u3000', 2},                                              // ideographic space (F)
      {U'\uFF21', 2},                                              // Ａ full-width Latin (F)
      {U'\uFF71', 1},                                              // ｱ half-width katakana (H)
      {U'\u25A1', 1},                                              // □ (A)
      {U'\u00B7', 1},                                              // · (A)
      {U'\u2014', 1},                                              // — (A)
      {U'\U0001F600', 2},                                          // 😀
      {U'\uAC00', 2},                                              // 가
      {U'\u4DB6', 2},      // CJK Extension A, assigned since 13.0
      {U'\u9FFF', 2},      // the last of the CJK block
      {U'\uFA6E', 2},      // unassigned in the CJK Compatibility block: W by default
      {U'\U0002A6DF', 2},  // Extension B
      {U'\U0002A6E0', 2},  // unassigned, after Extension B
      {U'\U0002FFFD', 2},  // plane 2, unassigned: W by default
      {U'\U0003134B', 2},  // unassigned, after Extension G
      {U'\U0003FFFD', 2},  // plane 3, unassigned
      {U'\U0003FFFE', 1},  // a noncharacter, outside the default
      {U'\U000E0001', 0},  // language tag (Cf)
      {U'\U0010FFFF', 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(columns(c.c), c.columns) << std::hex << static_cast<unsigned>(c.c);
}

TEST(WidthTest, ColumnsOfText) {
  const struct {
    std::string_view utf8;
    std::size_t columns;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"【静夜思】李白", 14},
      {"床前明月光，", 12},
      {"e\xcc\x81", 1},          // e and a combining acute
      {"\xe2\x96\xa1x", 2},      // □x
      {"a\xff\xe6\xb1", 4},      // a, a stray byte, 汉 cut off: one replacement a byte
      {"\xf0\x9f\x98\x80!", 3},  // 😀!
  };
  for (const auto& c : cases) EXPECT_EQ(columnsOf(c.utf8), c.columns) << c.utf8;
}

}  // namespace
}  // namespace tessivar
