/*
 * Checks how a text is divided into poems, using short texts written out in each test. The fixture
 * builds each text in GBK from a UTF-8 literal, so expected positions are GBK byte offsets: taken
 * from lineStarts() in the long test, written as numbers in the short ones. Heading recognition
 * takes UTF-8 directly, and title parts come from one line without an index.
 */
#include "anthology/poem_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace tessivar {
namespace {

// In 第两百零一部 the whole run 两百零一 is read as the numeral, and 部 must follow it at once. 第一林亭 fails at
// that place, since 林 is no section word; 第一卷，序 passes it and is turned down by the scan for
// punctuation after it.
TEST(SectionHeadingTest, TheRule) {
  const struct {
    const char* line;
    bool heading;
  } cases[] = {
      {"第一卷", true},
      {"第十二卷　五言律诗", true},
      {"第〇〇三卷", true},
      {"第两百零一部", true},
      {"第12回", true},
      {"第１２章", true},
      {"第三集 唐诗", true},
      {"第五编", true},
      {"第九辑", true},
      {"第二册", true},
      {"第卷", false},                              // no numeral
      {"第一", false},                              // no word after the numeral
      {"第一林亭迎好客，殊方莫思家。", false},      // a verse
      {"第五桥东流恨水，皇陂岸北结愁亭。", false},  // a verse
      {"第宅亭台不将去，化为佛寺在人间。", false},  // a verse
      {"第一卷，序", false},                        // a comma
      {"第三卷？", false},
      {"第一风流除是柳。", false},
      {" 第一卷", false},  // not the first character
      {"【第一卷】", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSectionHeading(c.line), c.heading) << c.line;
}

// The offsets of each line's start of `texts`, by number.
std::vector<std::size_t> lineStarts(const Texts& texts) {
  std::vector<std::size_t> starts;
  // Stopping at the text's size means that a final break starts no further, empty line.
  for (std::size_t at = 0; at < texts.all().size(); at = lineFrom(texts, at).next)
    starts.push_back(at);
  return starts;
}

TEST(PoemIndexTest, PoemsStartAtTitlesAndHeadings) {
  // Lines: 0 preamble, 1 heading, 2 untitled line, 3 title, 4 verse with 第, 5 body,
  // 6 heading that is a title too, 7 body, 8 title, 9 body without a break.
  const Texts texts = testing::textsOf(
      "序言\r\n第一卷\r\n卷首语\r\n【春晓】孟浩然\r\n第一林亭迎好客，殊方莫思家。\r\n"
      "夜来风雨声\r\n第二卷【题】\r\n句\n【静夜思】李白\r\n床前明月光");
  const std::optional<PoemIndex> index = indexPoems(texts);
  ASSERT_TRUE(index);
  const std::vector<std::size_t> at = lineStarts(texts);
  // The checks below index up to at[9], so another count must end the test here.
  ASSERT_EQ(at.size(), 10u);
  EXPECT_EQ(index->headings,
            (std::vector<std::uint32_t>{std::uint32_t(at[1]), std::uint32_t(at[6])}));
  const std::vector<std::uint32_t> starts{0, std::uint32_t(at[1]), std::uint32_t(at[3]),
                                          std::uint32_t(at[6]), std::uint32_t(at[8])};
  EXPECT_EQ(index->starts, starts);
  EXPECT_EQ(index->kinds, (std::vector<std::uint8_t>{0, PoemIndex::kHeading, PoemIndex::kTitle,
                                                     PoemIndex::kTitle | PoemIndex::kHeading,
                                                     PoemIndex::kTitle}));
  EXPECT_EQ(index->preambleEnd(), at[1]);
  // Every line's poem, and the bounds of each.
  const std::size_t poemOfLine[] = {0, 1, 1, 2, 2, 2, 3, 3, 4, 4};
  for (std::size_t i = 0; i < at.size(); ++i) EXPECT_EQ(index->poemAt(at[i]), poemOfLine[i]) << i;
  const struct {
    std::size_t poem, first, last, body;
  } bounds[] = {{0, 0, 0, 0}, {1, 1, 2, 2}, {2, 3, 5, 4}, {3, 6, 7, 7}, {4, 8, 9, 9}};
  // Poem 0 has kind 0, so its body is its own first line. Poem 4 ends without a break, which
  // lines() handles apart.
  for (const auto& b : bounds) {
    const LineRange lines = index->lines(texts, b.poem);
    EXPECT_EQ(lines.first.start, at[b.first]) << b.poem;
    EXPECT_EQ(lines.last.start, at[b.last]) << b.poem;
    EXPECT_EQ(index->bodyStart(texts, b.poem), at[b.body]) << b.poem;
  }
  EXPECT_EQ(index->end(4), texts.all().size());
  EXPECT_FALSE(index->headingAbove(at[0]));
  // The title line between them doesn't matter, and a heading counts as its own nearest one.
  EXPECT_EQ(index->headingAbove(at[5]), at[1]);
  EXPECT_EQ(index->headingAbove(at[6]), at[6]);
}

TEST(PoemIndexTest, TitleMarksInsideOtherCharactersAreNoTitles) {
  // 尽尽 is BE A1 BE A1 in GBK: it holds A1 BE, the title mark's bytes, across two characters.
  const Texts texts = testing::textsOf("尽尽\n【题】\n尽尽\n");
  const std::optional<PoemIndex> index = indexPoems(texts);
  ASSERT_TRUE(index);
  // 尽尽 and its LF take 5 bytes, so the title line starts at 5; the last line stays in its poem.
  EXPECT_EQ(index->starts, (std::vector<std::uint32_t>{0, 5}));
}

TEST(PoemIndexTest, ALineOfSeveralMarksIsOneTitleLine) {
  const struct {
    const char* text;
    std::vector<std::uint32_t> starts;
  } cases[] = {
      {"【甲】【乙】\n句\n", {0}},
      {"句\r【甲】【乙】【丙】\r句【丁】", {0, 3, 22}},
      {"句【甲】\r\n【乙】句【丙】\n", {0, 10}},
  };
  // In the second case 句 and CR take 3 bytes, then nine characters and a CR take 19, so the last
  // line starts at 22.
  for (const auto& c : cases) {
    const std::optional<PoemIndex> index = indexPoems(testing::textsOf(c.text));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->starts, c.starts) << c.text;
  }
}

TEST(PoemIndexTest, AnEmptyTextHasNoPoems) {
  const std::optional<PoemIndex> index = indexPoems(testing::textsOf(""));
  ASSERT_TRUE(index);
  // Empty text returns before the start at 0 is added.
  EXPECT_EQ(index->count(), 0u);
  EXPECT_EQ(index->preambleEnd(), 0u);
}

TEST(TitlePartsTest, TitleAndAuthor) {
  const struct {
    const char* line;
    const char* title;
    const char* author;
  } cases[] = {
      {"【静夜思】李白", "静夜思", "李白"},     {"【春晓】", "春晓", ""},   {"【无题", "无题", ""},
      {"【题】齐己　牟儒", "题", "齐己　牟儒"}, {"序【题】某", "题", "某"},
  };
  for (const auto& c : cases) {
    // With a break after the line, a part that ran past the line's end would fail the comparison.
    const Texts texts = testing::textsOf(std::string(c.line) + "\r\n");
    const TitleParts parts = titleParts(texts, testing::nth(texts, 0));
    const auto utf8 = [&](Span span) {
      return *testing::fromCharset("GBK", texts.all().substr(span.start, span.end - span.start));
    };
    EXPECT_EQ(utf8(parts.title), c.title) << c.line;
    EXPECT_EQ(utf8(parts.author), c.author) << c.line;
  }
}

}  // namespace
}  // namespace tessivar
