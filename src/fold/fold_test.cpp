#include "fold/fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using namespace std::string_literals;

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
      {"犇", U"犇"},                   // no simplified form
      {"薴麻 苧麻", U"苎麻苎麻"},      // OpenCC maps 薴 to 苧, and 苧 to 苎
      {"ΩΜΕΓΑ Ωmega", U"ωμεγαωmega"},  // the ohm sign folds as omega does
      {"ЯБЛОКО", U"яблоко"},
      {"École ÉCOLE", U"écoleécole"},
      {"ſtraße STRAẞE", U"straßestraße"},  // simple case folding: ß stays one letter
      {"Ａｂ", U"ab"},
      {"明\0月"s, U"明\0月"s},  // NUL is a character, not punctuation
      {"\xFF", U"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(folded(c.text), c.wanted) << c.text;
}

// Folding a folded character changes nothing, so an entry typed in any of a character's forms
// finds every other: the order of the steps and the chains in OpenCC's table keep it so.
TEST(FoldTest, FoldingTwiceChangesNothing) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const char32_t f = fold(c);
    if (f == kDropped) continue;
    ASSERT_EQ(fold(f), f) << std::hex << "U+" << static_cast<unsigned>(c);
  }
}

TEST(FoldTest, DropsPunctuationAndWhiteSpaceOnly) {
  for (const char32_t c : {U'，', U'。', U'!', U'、', U' ', U'\t', U'　', U'\u00A0', U'－'})
    EXPECT_EQ(fold(c), kDropped) << static_cast<unsigned>(c);
  for (const char32_t c : {U'\0', U'\n', U'a', U'1', U'月', U'+'})
    EXPECT_NE(fold(c), kDropped) << static_cast<unsigned>(c);
  EXPECT_EQ(fold(U'\0'), U'\0');
  EXPECT_TRUE(unfolded(kDropped).empty());
}

// unfolded(c) is exactly the set of characters that fold to c: checked for every character that
// some other character folds to, and for a table of cases.
TEST(FoldTest, UnfoldsToEveryCharacterThatFoldsToIt) {
  std::map<char32_t, std::vector<char32_t>> from;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const char32_t f = fold(c);
    if (f != c && f != kDropped) from[f].push_back(c);
  }
  ASSERT_GT(from.size(), 3000u);
  const auto sorted = [](std::vector<char32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (auto& [f, all] : from) {
    if (fold(f) == f) all.push_back(f);
    ASSERT_EQ(sorted(unfolded(f)), sorted(all)) << std::hex << "U+" << static_cast<unsigned>(f);
  }

  const struct {
    char32_t c;
    std::vector<char32_t> wanted;
  } cases[] = {
      {U'苎', {U'苎', U'苧', U'薴'}},
      {U'静', {U'静', U'靜'}},
      {U'ω', {U'ω', U'Ω', U'\u2126'}},  // omega, capital omega, the ohm sign
      {U'я', {U'я', U'Я'}},
      {U'é', {U'é', U'É'}},
      {U'l', {U'l', U'L', U'ｌ', U'Ｌ'}},
      {U'k', {U'k', U'K', U'ｋ', U'Ｋ', U'\u212A'}},  // the kelvin sign
      {U'1', {U'1', U'１'}},
      {U'犇', {U'犇'}},
      {U'\0', {U'\0'}},
      {U'苧', {}},  // it folds to 苎
      {U'Ω', {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sorted(unfolded(c.c)), sorted(c.wanted)) << static_cast<unsigned>(c.c);
}

}  // namespace
}  // namespace tessivar
