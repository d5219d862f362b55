#include "cli/color.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(ColorTest, OptionTerminalAndNoColor) {
  const struct {
    Color color;
    bool terminal;
    bool colourless;
    const char* noColor;
    bool marked;
  } cases[] = {
      {Color::kAuto, true, false, nullptr, true},
      {Color::kAuto, true, false, "", true},  // set but empty: as if unset
      {Color::kAuto, true, false, "1", false},
      {Color::kAuto, true, false, "0", false},  // any value but the empty one
      {Color::kAuto, false, false, nullptr, false},
      {Color::kAlways, false, false, "1", true},
      {Color::kAlways, true, true, nullptr, false},  // escapes would show as text
      {Color::kNever, true, false, nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(marksInColor(c.color, c.terminal, c.colourless, c.noColor), c.marked)
        << static_cast<int>(c.color) << " terminal " << c.terminal << " colourless " << c.colourless
        << " NO_COLOR " << (c.noColor ? c.noColor : "(unset)");
  }
}

}  // namespace
}  // namespace tessivar
