/*
 * Runs nextLine() over whole typed texts and compares the list of lines it makes. lines() plays
 * the console, handing out one unit at a time, and keeps one state through all calls for a text,
 * so that a Ctrl-Z in one line is seen to stop the next.
 */
#include "platform/console_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

// The lines that the reader makes of `typed`, until it reports the end of input.
std::vector<std::u16string> lines(const std::u16string& typed) {
  // Shared by the calls of `unit`, so each line starts where the last one stopped.
  std::size_t at = 0;
  const auto unit = [&](char16_t& c) {
    if (at == typed.size()) return false;
    c = typed[at++];
    return true;
  };
  ConsoleLines state;
  std::vector<std::u16string> got;
  std::u16string line;
  while (nextLine(state, unit, line)) got.push_back(line);
  return got;
}

// In the Ctrl-Z cases with 一 after the break, that line must not appear: the input is over
// although units remain.
TEST(ConsoleLineTest, CtrlZAndLineEnds) {
  const struct {
    const char* name;
    std::u16string typed;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"lines end at CR LF", u"明月\r\n\r\n一\r\n", {u"明月", u"", u"一"}},
      {"a lone LF, a CR inside a line", u"a\nb\rc\r\n", {u"a", u"b\rc"}},
      {"a last line without a break", u"明月", {u"明月"}},
      {"Ctrl-Z at the start of a line ends the input", u"明月\r\n\x1A\r\n一\r\n", {u"明月"}},
      {"Ctrl-Z after text: the text is the last line", u"明月\x1A\r\n一\r\n", {u"明月"}},
      {"what follows Ctrl-Z on its line is dropped", u"明\x1A月\r\n", {u"明"}},
      {"Ctrl-Z alone, without Enter", u"\x1A", {}},
      {"nothing at all", u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines(c.typed), c.lines) << c.name;
}

}  // namespace
}  // namespace tessivar
