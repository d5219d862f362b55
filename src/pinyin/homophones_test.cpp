#include "pinyin/homophones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8.h"

namespace tessivar {
namespace {

// Each swap of input methods' fuzzy pinyin, at the start and at the end, both ways and together,
// and only into syllables that some character reads.
TEST(HomophonesTest, NearSyllables) {
  const struct {
    const char* letters;
    std::vector<std::string> near;
  } cases[] = {
      {"si", {"shi", "si"}},
      {"shi", {"shi", "si"}},
      {"zhang", {"zan", "zang", "zhan", "zhang"}},
      {"ci", {"chi", "ci"}},
      {"lan", {"lan", "lang", "nan", "nang"}},
      {"nv", {"lv", "nv"}},
      {"jing", {"jin", "jing"}},
      {"ren", {"ren", "reng"}},
      {"lian", {"lian", "liang", "nian", "niang"}},
      {"ge", {"ge"}},  // no swap applies
      {"ng", {"ng"}},  // ng is no n at the start: lg is no syllable
      {"xiong", {"xiong"}},
  };
  for (const auto& c : cases) EXPECT_EQ(nearSyllables(c.letters), c.near) << c.letters;
}

// A character's homophones: of every reading, tones ignored, near syllables too; folded; none
// for a character without readings.
TEST(HomophonesTest, HomophonesOfCharacters) {
  const struct {
    char32_t c;
    std::u32string in;   // some of its homophones
    std::u32string out;  // some characters that are not
  } cases[] = {
      {U'雀', U"雀鹊确却瘸巧乔", U"鹳楼"},  // que and qiao
      {U'泊', U"泊伯博波薄", U"桥夜"},
      {U'思', U"思诗四死是师", U"夜静"},  // si, and shi near it
      {U'登', U"登等灯邓", U"楼"},
      {U'难', U"难南男蓝狼浪", U"山"},  // nan, lan, lang, nang
      {U'詩', U"诗思", U"夜"},          // folded: as 诗
  };
  for (const auto& c : cases) {
    const std::u32string got = homophonesOf(c.c);
    for (const char32_t each : c.in)
      EXPECT_NE(got.find(each), std::u32string::npos) << utf8Of(c.c) << " " << utf8Of(each);
    for (const char32_t each : c.out)
      EXPECT_EQ(got.find(each), std::u32string::npos) << utf8Of(c.c) << " " << utf8Of(each);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << utf8Of(c.c);
  }
  EXPECT_EQ(homophonesOf(U'a'), U"");
  EXPECT_EQ(homophonesOf(U'，'), U"");
}

}  // namespace
}  // namespace tessivar
