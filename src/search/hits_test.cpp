#include "search/hits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "fold/fold.h"

namespace tessivar {
namespace {

// The lines, by number, that `hits` gives from each offset of `from` in turn, each asked once.
std::vector<std::size_t> asked(const Texts& texts, const Hits& hits,
                               const std::vector<std::size_t>& from) {
  std::vector<std::size_t> got;
  for (const std::size_t at : from) {
    const std::optional<Line> line = hits(at);
    got.push_back(line ? testing::numberOf(texts, *line) : 99);
  }
  return got;
}

// Hits answer for the offset they are given, whatever they were asked before, and copies of
// them answer alike, exact and loose.
TEST(HitsTest, AnswerForTheOffsetGiven) {
  const Texts texts = testing::textsOf("月\n日\n月\n日\n月\n");
  const std::string needle = testing::gbk("月");
  const Rarity rarity = rarityOf(texts.all());
  const Needle prepared = prepare(needle, rarity, texts.codepage);
  const Hits kinds[] = {exactHits(texts, prepared), looseHits(texts, rarity, folded("月"))};
  const std::size_t second = testing::nth(texts, 1).start, last = testing::nth(texts, 4).start;
  for (const Hits& hits : kinds) {
    EXPECT_EQ(asked(texts, hits, {0, second, last, 0, second}),
              (std::vector<std::size_t>{0, 2, 4, 0, 2}));
    const Hits copy = hits;
    EXPECT_EQ(asked(texts, hits, {last}), (std::vector<std::size_t>{4}));
    EXPECT_EQ(asked(texts, copy, {second}), (std::vector<std::size_t>{2}));
  }
}

}  // namespace
}  // namespace tessivar
