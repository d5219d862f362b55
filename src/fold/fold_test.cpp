#include "fold/fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

// OpenCC's t2s as the program carries it, to tell what folding adds to it.
namespace opencc {
#include "fold/fold_table.inc"

char32_t t2s(char32_t c) {
  const auto at = std::lower_bound(std::begin(kSimplified), std::end(kSimplified), c,
                                   [](const auto& pair, char32_t x) { return pair[0] < x; });
  return at != std::end(kSimplified) && (*at)[0] == c ? (*at)[1] : c;
}
}  // namespace opencc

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
      // Characters that show as nothing: zero-width spaces and joiners, the soft hyphen, U+FEFF,
      // the word joiner, a mark of direction, variation selectors, a tag.
      {"静\u200B夜\u200C\u200D思\u00AD故\uFEFF乡\u2060\u200E葛\U000E0100\uFE0F\U000E0041",
       U"静夜思故乡葛"},
      {"淼", U"淼"},               // no simplified form, no variant
      {"犇", U"奔"},               // a variant of 奔
      {"薴麻 苧麻", U"苎麻苎麻"},  // OpenCC maps 薴 to 苧, and 苧 to 苎
      // Variant forms (异体字) fold as what a reader types: 緜 is a variant of 綿 (绵), 隣 of 鄰
      // (邻), 猨 of 猿; a common form stays as it is.
      {"此恨緜緜无绝期", U"此恨绵绵无绝期"},
      {"綿绵 棃梨 隣鄰邻 飜翻 猨猿", U"绵绵梨梨邻邻邻翻翻猿猿"},
      {"海内存知己，天涯若比隣。", U"海内存知己天涯若比邻"},
      // Unihan calls these variants too, but they are distinct characters of GB 2312 (箫 and 烧
      // through 簫 and 燒).
      {"他她 着著 沈沉 只子 一壹 箫烧 簫燒", U"他她着著沈沉只子一壹箫烧箫烧"},
      // And so are these of Big5's common set, which OpenCC leaves as they are; its traditional
      // characters still fold to their simplified forms.
      {"他牠 奶妳 照炤 佑祐 斤觔 炮砲 燒烧 專专", U"他牠奶妳照炤佑祐斤觔炮砲烧烧专专"},
      // A rare form joins the class whose character it sounds like: Unihan links 雝 (yōng) to 簌
      // (sù) by one dictionary, and to 廱 and 𪪝, which it links to 雍 (all yōng). A single
      // dictionary's link between characters that share no reading folds nothing into GB 2312:
      // 刓 (wán) is not 园.
      {"肃肃雝雝 廱𪪝雍 簌", U"肃肃雍雍雍雍雍簌"},
      {"刓园 園", U"刓园园"},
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
// finds every other: the order of the steps, the chains in OpenCC's table and one member for each
// class of variants keep it so.
TEST(FoldTest, FoldingTwiceChangesNothing) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const char32_t f = fold(c);
    if (f == kDropped) continue;
    ASSERT_EQ(fold(f), f) << std::hex << "U+" << static_cast<unsigned>(c);
  }
}

// The characters of a code page's two-byte spellings that `spelling` takes (the spelling as
// one number, its first byte high), each read back as one character.
template <typename Spelling>
std::vector<char32_t> charactersOf(const char* name, Spelling spelling) {
  const std::optional<Codepage> codepage = codepageNamed(name);
  EXPECT_TRUE(codepage.has_value()) << name;
  std::vector<char32_t> out;
  if (!codepage) return out;
  for (int code = 0x8140; code <= 0xFEFE; ++code) {
    if ((code & 0xFF) < 0x40 || (code & 0xFF) == 0xFF || !spelling(code)) continue;
    const char bytes[] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::string utf8;
    codepage->toUtf8(std::string_view(bytes, 2), utf8);
    std::size_t k = 0;
    out.push_back(utf8Next(utf8, k));
    EXPECT_NE(out.back(), U'\uFFFD') << name << std::hex << " " << code;
  }
  return out;
}

// The characters a reader types: the 6,763 of GB 2312 (GBK bytes B0A1 to F7FE), its 3,755
// commonest (its first level, to D7F9) among them, and the 5,401 of Big5's common set (常用字,
// bytes A440 to C67E), of which 牠, 妳, 炤 and 祐 are no character of GB 2312. Two of them fold
// together only when OpenCC's t2s makes them one, however Unihan's variants chain; a traditional
// character and its simplified form (燒 of Big5 and 烧 of GB 2312) are one.
TEST(FoldTest, CommonCharactersFoldTogetherOnlyAsOpenccJoinsThem) {
  const std::vector<char32_t> gb2312 = charactersOf("GBK", [](int code) {
    // The first level's last row ends early.
    return code >> 8 >= 0xB0 && code >> 8 <= 0xF7 && (code & 0xFF) >= 0xA1 && code <= 0xF7FE &&
           (code < 0xD7FA || code > 0xD7FE);
  });
  ASSERT_EQ(gb2312.size(), 6763u);
  const std::vector<char32_t> big5 = charactersOf("BIG5", [](int code) {
    const int trail = code & 0xFF;
    return code >= 0xA440 && code <= 0xC67E && (trail <= 0x7E || trail >= 0xA1);
  });
  ASSERT_EQ(big5.size(), 5401u);
  std::vector<char32_t> common = gb2312;
  common.insert(common.end(), big5.begin(), big5.end());
  std::sort(common.begin(), common.end());
  common.erase(std::unique(common.begin(), common.end()), common.end());
  // Every pair, by the folded form of each: one folded form, one simplified form, and back.
  std::map<char32_t, char32_t> simplifiedOf, foldedOf;
  for (const char32_t c : common) {
    const char32_t f = fold(c), s = opencc::t2s(c);
    EXPECT_EQ(simplifiedOf.try_emplace(f, s).first->second, s)
        << std::hex << "U+" << static_cast<unsigned>(c) << " folds with another";
    EXPECT_EQ(foldedOf.try_emplace(s, f).first->second, f)
        << std::hex << "U+" << static_cast<unsigned>(c) << " folds apart from another";
  }
}

TEST(FoldTest, DropsPunctuationWhiteSpaceAndWhatShowsAsNothingOnly) {
  for (const char32_t c : {U'，', U'。', U'!', U'、', U' ', U'\t', U'　', U'\u00A0', U'－'}) {
    EXPECT_EQ(fold(c), kDropped) << static_cast<unsigned>(c);
    EXPECT_FALSE(ignorable(c)) << static_cast<unsigned>(c);
  }
  // Unicode's default-ignorable code points, the first and last of its ranges among them.
  for (const char32_t c :
       {U'\u200B', U'\u00AD', U'\uFEFF', U'\u2060', U'\u034F', U'\u115F', U'\u180E', U'\u200F',
        U'\u202A', U'\u206F', U'\u3164', U'\uFE00', U'\uFFA0', U'\uFFF8', U'\U0001BCA0',
        U'\U0001D17A', U'\U000E0000', U'\U000E0FFF'}) {
    EXPECT_EQ(fold(c), kDropped) << std::hex << static_cast<unsigned>(c);
    EXPECT_TRUE(ignorable(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Characters beside them that show: a combining accent, the object replacement character, a
  // Hangul letter, Tangut, a musical symbol, U+E1000 beyond the tags.
  for (const char32_t c : {U'\0', U'\n', U'a', U'1', U'月', U'+', U'\u00AC', U'\u0301', U'\uFFFC',
                           U'\u3165', U'\uFFF9', U'\U0001D172', U'\U0001D17B', U'\U000E1000'}) {
    EXPECT_NE(fold(c), kDropped) << std::hex << static_cast<unsigned>(c);
    EXPECT_FALSE(ignorable(c)) << std::hex << static_cast<unsigned>(c);
  }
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
      {U'绵', {U'绵', U'綿', U'緜'}},  // traditional and variant forms
      {U'邻', {U'邻', U'鄰', U'隣'}},
      {U'猿', {U'猿', U'猨', U'蝯'}},
      {U'她', {U'她'}},
      {U'ω', {U'ω', U'Ω', U'\u2126'}},  // omega, capital omega, the ohm sign
      {U'я', {U'я', U'Я'}},
      {U'é', {U'é', U'É'}},
      {U'l', {U'l', U'L', U'ｌ', U'Ｌ'}},
      {U'k', {U'k', U'K', U'ｋ', U'Ｋ', U'\u212A'}},  // the kelvin sign
      {U'1', {U'1', U'１'}},
      {U'淼', {U'淼'}},
      {U'奔', {U'奔', U'犇'}},
      {U'雍', {U'雍', U'雝', U'廱', U'𪪝'}},
      {U'簌', {U'簌'}},
      {U'刓', {U'刓'}},
      {U'\0', {U'\0'}},
      {U'苧', {}},  // it folds to 苎
      {U'緜', {}},
      {U'Ω', {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sorted(unfolded(c.c)), sorted(c.wanted)) << static_cast<unsigned>(c.c);
}

}  // namespace
}  // namespace tessivar
