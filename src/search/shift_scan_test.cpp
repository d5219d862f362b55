#include "search/shift_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anthology/read.h"
#include "fixture.h"
#include "platform/file.h"
#include "search/forms.h"

namespace tessivar {
namespace {

// The scan of `entry`'s forms over `texts`, as loose search makes it.
std::optional<ShiftScan> scanOf(const Texts& texts, const PoemIndex& poems,
                                const std::string& entry) {
  const std::vector<Lattice> forms = formsOf(entry);
  const PositionSets positions = positionSets(forms, texts.codepage, rarityOf(texts.all()));
  std::vector<std::vector<std::size_t>> setsOf;
  for (const Lattice& form : forms) setsOf.push_back(positions.of(form));
  return ShiftScan::make(texts, poems, forms, setsOf, positions);
}

// Where a match ends: the line (by number), the stored character, and whether a match ending
// there may start in an earlier line (ShiftScan::carried()).
struct End {
  std::size_t line;
  std::string character;
  bool carried = false;
  bool operator==(const End&) const = default;
};

// The ends of the matches, one for each end.
std::vector<End> endsOf(const Texts& texts, ShiftScan& scan) {
  std::vector<End> ends;
  for (std::size_t at = scan.nextEnd(0); at != std::string_view::npos; at = scan.nextEnd(at + 1)) {
    const Line line = lineAt(texts, at);
    std::size_t known = line.start, end = at + 1;
    while (end < line.end && !texts.codepage.startsCharacter(texts.all(), end, known)) ++end;
    ends.push_back({testing::numberOf(texts, line),
                    *testing::fromCharset("GBK", texts.all().substr(at, end - at)),
                    scan.carried()});
  }
  return ends;
}

// A match ends at each stored character where some way of a form is read to its end (carried
// when some way was under way at the line break before it), the body's line breaks, blank lines,
// punctuation and spaces passed over, never from a title line or heading into the next line, nor
// from one poem into the next; traditional characters are read as their simplified forms, and a
// character read as two syllables is in both of its positions.
TEST(ShiftScanTest, EndsOfMatches) {
  const Texts texts = testing::textsOf(
      "山光悦鸟性\n"                // 0: the untitled poem before the first title line
      "【春晓】孟浩然\n"            // 1
      "春眠不觉晓，处处闻啼鸟。\n"  // 2
      "\n"                          // 3
      "……\n"                        // 4
      "夜来风雨声，花落知多少。\n"  // 5
      "【長安】無名\n"              // 6
      "长安一片月，萬戶擣衣聲。\n"  // 7
      "第二卷\n"                    // 8: a section heading
      "千山鸟飞绝\n"                // 9
      "万径人踪灭");                // 10: the text's last line, with no break
  const PoemIndex poems = *indexPoems(texts);
  using Ends = std::vector<End>;
  const struct {
    const char* entry;
    Ends ends;
  } cases[] = {
      {"处处闻", {{2, "闻"}}},
      {"啼鸟夜来", {{5, "来", true}}},   // across a blank line and one of punctuation
      {"性春眠", {}},                    // not from one poem into the next
      {"孟浩然春", {}},                  // nor from a title line into the body
      {"卷千山", {}},                    // nor from a heading
      {"长安", {{6, "安"}, {7, "安"}}},  // 長 read as 长, in the title too
      {"万户捣衣声", {{7, "聲"}}},
      {"绝万径", {{10, "径", true}}},
      {"chang an", {{6, "安"}, {7, "安"}}},
      {"xiao chu chu", {{2, "处"}}},    // across punctuation, in pinyin
      {"chu", {{2, "处"}, {2, "处"}}},  // each end, the second a match of its own
      {"niao xing chun", {}},
      {"ye lai feng", {{5, "风"}}},
  };
  for (const auto& c : cases) {
    std::optional<ShiftScan> scan = scanOf(texts, poems, c.entry);
    ASSERT_TRUE(scan) << c.entry;
    EXPECT_EQ(endsOf(texts, *scan), c.ends) << c.entry;
  }
}

// A character that shows as nothing (fold.h's ignorable()) leaves the nodes reached, as
// punctuation does, inside a line and at its end: the soft hyphen of Windows' code page 1252.
TEST(ShiftScanTest, PassesOverWhatShowsAsNothing) {
  const Codepage codepage = testing::cp1252();
  Read read = index(held("moon\nli\xADght\nmoon\nlig\xAD\nht\nmoon\nlig-ht\n"), codepage);
  ASSERT_TRUE(read.texts);
  const PoemIndex poems = *indexPoems(*read.texts);
  std::optional<ShiftScan> scan = scanOf(*read.texts, poems, "light");
  ASSERT_TRUE(scan);
  std::vector<std::pair<std::size_t, bool>> ends;  // the line, and whether carried
  for (std::size_t at = scan->nextEnd(0); at != std::string_view::npos; at = scan->nextEnd(at + 1))
    ends.push_back({testing::numberOf(*read.texts, lineAt(*read.texts, at)), scan->carried()});
  EXPECT_EQ(ends, (std::vector<std::pair<std::size_t, bool>>{{1, false}, {4, true}, {6, false}}));
}

// The scan serves code pages whose characters are one or two bytes told by the first; GB18030
// and UTF-8 are left to the search as before.
TEST(ShiftScanTest, CodepagesItServes) {
  const std::string text = "【月】\n明月光\n";
  for (const auto& [name, served] : {std::pair{"gbk", true}, std::pair{"big5", true},
                                     std::pair{"gb18030", false}, std::pair{"utf-8", false}}) {
    const Codepage codepage = *codepageNamed(name);
    Read read = index(held(*codepage.encode(text)), codepage);
    ASSERT_TRUE(read.texts) << name;
    const PoemIndex poems = *indexPoems(*read.texts);
    std::optional<ShiftScan> scan = scanOf(*read.texts, poems, "ming yue");
    ASSERT_EQ(scan.has_value(), served) << name;
    if (scan) {
      EXPECT_EQ(read.texts->all().substr(scan->nextEnd(0), 2), *codepage.encode("月"));
    }
  }
}

}  // namespace
}  // namespace tessivar
