#include "search/forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace tessivar {
namespace {

// The forms of an entry: its folded text, then the pinyin lattice with each syllable as the
// characters that read it and a character as itself.
TEST(FormsTest, FormsOfAnEntry) {
  const std::vector<Lattice> mixed = formsOf("静ye si1");
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].edges.size(), 6u);  // 静 y e s i 1
  const Lattice& pinyin = mixed[1];
  ASSERT_TRUE(pinyin.chain());
  ASSERT_EQ(pinyin.edges.size(), 3u);
  EXPECT_EQ(pinyin.positionOf(pinyin.edges[0]), U"静");
  EXPECT_NE(pinyin.positionOf(pinyin.edges[1]).find(U'夜'), std::u32string::npos);
  EXPECT_NE(pinyin.positionOf(pinyin.edges[2]).find(U'思'), std::u32string::npos);
  // A syllable that no character reads in that tone leaves no way in pinyin.
  EXPECT_EQ(formsOf("qiong5").size(), 1u);
  // xian: one syllable, or xi then an.
  const std::vector<Lattice> xian = formsOf("xian");
  ASSERT_EQ(xian.size(), 2u);
  EXPECT_EQ(testing::pathsOf(xian[1]).size(), 2u);
  EXPECT_EQ(shortest(xian[1]), 1u);
  // Initials: each the characters whose reading starts with it, sh- among those of s.
  const std::vector<Lattice> jys = formsOf("jys");
  ASSERT_EQ(jys.size(), 2u);
  ASSERT_TRUE(jys[1].chain());
  const std::u32string& s = jys[1].positionOf(jys[1].edges[2]);
  for (const char32_t c : {U'思', U'诗', U'山', U'色'}) EXPECT_NE(s.find(c), s.npos);
  EXPECT_EQ(s.find(U'静'), s.npos);
  // A run that is no pinyin: U+FFFD, or its letters, between the syllables.
  const std::vector<Lattice> spoiled = formsOf("libai vs du");
  ASSERT_EQ(spoiled.size(), 2u);
  EXPECT_EQ(testing::pathsOf(spoiled[1]).size(), 2u);
  EXPECT_EQ(shortest(spoiled[1]), 4u);
  EXPECT_TRUE(holdsAnyOf(spoiled[1], U"\uFFFD"));
  EXPECT_TRUE(holdsAnyOf(spoiled[1], U"v"));
  // No letters: the folded text alone.
  EXPECT_EQ(formsOf("静夜思").size(), 1u);
}

}  // namespace
}  // namespace tessivar
