#include "anthology/poems.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "fixture.h"

namespace tessivar {
namespace {

// An anthology of one letter per line, with CR LF breaks: T a title line, B a body line, H a
// section heading, X a section heading that is also a title line, F a body line whose bytes hold
// the title mark across two characters.
Texts kinds(const std::string& letters) {
  std::string text;
  for (const char kind : letters) {
    switch (kind) {
      case 'T':
        text += "【题】某\r\n";
        break;
      case 'B':
        text += "句子。\r\n";
        break;
      case 'H':
        text += "第一卷\r\n";
        break;
      case 'X':
        text += "第【题】\r\n";
        break;
      case 'F':
        text += "尽尽\r\n";  // BE A1 BE A1
        break;
    }
  }
  return testing::textsOf(text);
}

std::string bodies(std::size_t n) { return std::string(n, 'B'); }

struct Case {
  const char* name;
  std::string letters;
  std::size_t hit;
  std::size_t first;
  std::size_t last;
};

// For each case, that `lines` (an excerpt()) of its hit line runs from its first line to its last.
void expectLines(LineRange (*lines)(const Texts&, const Line&), std::span<const Case> cases) {
  for (const Case& c : cases) {
    const Texts texts = kinds(c.letters);
    const LineRange got = lines(texts, testing::nth(texts, c.hit));
    EXPECT_EQ(testing::numberOf(texts, got.first), c.first) << c.name;
    EXPECT_EQ(testing::numberOf(texts, got.last), c.last) << c.name;
  }
}

// Title lines across every sort of break, the mark anywhere in the line.
TEST(PoemsTest, TitleLines) {
  const Texts texts = testing::textsOf("【甲】\n\n第二\r\n\r乙【\r尽尽");
  std::vector<bool> titles;
  for (Line line = lineFrom(texts, 0);; line = lineFrom(texts, line.next)) {
    titles.push_back(isTitle(texts, line));
    if (line.next == texts.all().size()) break;
  }
  // 尽尽 is BE A1 BE A1, and so holds 【 A1 BE across its two characters: no title.
  EXPECT_EQ(titles, (std::vector<bool>{true, false, false, false, true, false}));
}

TEST(PoemsTest, Excerpts) {
  const Case cases[] = {
      {"title 29 lines above", "T" + bodies(29) + "T", 29, 0, 29},
      {"title 30 lines above", "T" + bodies(30) + "T", 30, 30, 30},
      {"hit in a title line", "BTBBTB", 1, 1, 3},
      {"title right after the hit", "TBTB", 1, 0, 1},
      {"hit in the last line", "TBB", 2, 0, 2},
      {"more than 29 lines below", "T" + bodies(40), 1, 0, 30},
      {"exactly 29 lines below, then a title", "T" + bodies(30) + "T", 1, 0, 30},
      {"heading between hit and next title", "TBHBT", 1, 0, 3},
      {"hit in a heading reaches back to the poem above", "TBHBT", 2, 0, 3},
      {"heading that holds a title mark bounds", "TBXB", 1, 0, 1},
      {"hit above the first title", "BBT", 1, 1, 1},
      {"nearest title above wins", "TBTBB", 4, 2, 4},
      {"single line", "B", 0, 0, 0},
      {"a mark across two characters bounds nothing", "TFBF", 3, 0, 3},
  };
  expectLines(excerpt, cases);
}

}  // namespace
}  // namespace tessivar
