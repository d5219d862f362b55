#include "fold/fold.h"

#include <gtest/gtest.h>
#include <opencc.h>

#include <cstring>
#include <string>

namespace tessivar {
namespace {

#include "fold_table.inc"

// The table holds what OpenCC itself makes of each character it maps.
TEST(FoldTest, TableAgreesWithOpenCC) {
  opencc_t t2s = opencc_open("t2s.json");
  ASSERT_NE(t2s, reinterpret_cast<opencc_t>(-1)) << opencc_error();
  EXPECT_GT(std::size(kSimplified), 3000u);
  for (const auto& [traditional, simple] : kSimplified) {
    const std::string in = utf8Of(traditional);
    char* out = opencc_convert_utf8(t2s, in.data(), in.size());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), utf8Of(simple)) << in;
    opencc_convert_utf8_free(out);
  }
  opencc_close(t2s);
}

TEST(FoldTest, Folds) {
  const struct {
    std::string text;
    std::u32string wanted;
  } cases[] = {
      {"靜夜思", U"静夜思"},
      {"床前明月光，疑是地上霜。", U"床前明月光疑是地上霜"},
      {"「舉頭」『望』《明月》（低頭）【思】故鄉！？、；：", U"举头望明月低头思故乡"},
      {"ＬＩ Bai\t李　白", U"libai李白"},
      {"a-b.c", U"abc"},
      {"犇", U"犇"},  // no simplified form
      {"\xFF", U"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(folded(c.text), c.wanted) << c.text;
}

TEST(FoldTest, Unfolds) {
  const auto has = [](char32_t c, char32_t x) {
    const auto all = unfolded(c);
    return std::find(all.begin(), all.end(), x) != all.end();
  };
  EXPECT_TRUE(has(U'静', U'静'));
  EXPECT_TRUE(has(U'静', U'靜'));
  EXPECT_TRUE(has(U'l', U'L'));
  EXPECT_TRUE(has(U'l', U'Ｌ'));
  EXPECT_TRUE(has(U'l', U'ｌ'));
  EXPECT_TRUE(has(U'1', U'１'));
  for (const char32_t c : {U'静', U'l', U'1', U'犇'})
    for (const char32_t x : unfolded(c)) EXPECT_EQ(fold(x), c);
}

}  // namespace
}  // namespace tessivar
