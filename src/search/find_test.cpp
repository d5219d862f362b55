#include "search/find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/codepage.h"

namespace tessivar {
namespace {

using testing::gbk;

// Each code page's characters whose bytes spell others across their boundaries, so that false
// matches abound: in GBK 尽 BE A1 then 尽 holds 【 A1 BE, 〉 A1 B5 then 第 B5 DA; in GB18030 ASCII
// digits sit inside four-byte characters; in Big5 中 A4 A4 then Q holds 十 A4 51, and ASCII
// letters are trail bytes; in UTF-8 characters share their later bytes.
struct Alphabet {
  const char* name;
  std::vector<std::string> alphabet;
};
const std::vector<Alphabet>& alphabets() {
  static const std::vector<Alphabet> codepages = {
      {"gbk", {gbk("尽"), gbk("【"), gbk("〉"), gbk("第"), gbk("，"), "a", " ", "\r\n", gbk("月")}},
      {"gb18030",
       {"\x81\x30\x81\x30", "0", "\x81\x30\x81\x31", "1", "\x95\x32\x82\x36", "\x81\x40", "@",
        "\r\n", "\xB5\xDA", "\xA1\xBE"}},
      {"big5",
       {"\xA4\xA4", "Q", "\xA4\x51", "\xA4\x40", "@", "\xA1\x41", "\xA1\x69", "\xB2\xC4", "\r\n",
        " "}},
      {"utf-8", {"月", "朋", "【", "第", "a", "\r\n", "😀", "é", "，"}},
  };
  return codepages;
}

// Every occurrence that starts a character, found one after another as the query loop does,
// agrees with a plain search that walks the text character by character, both by find() (the
// vector scan, on a machine with AVX2) and by findScalar(), on text made of alphabets(). Needles
// are of one byte, of a few characters, and longer than a SIMD block, so that their two rare
// bytes may lie up to 63 apart.
TEST(FindTest, AgreesWithACharacterWalk) {
  for (const Alphabet& codepage : alphabets()) {
    const Codepage chosen = *codepageNamed(codepage.name);
    const std::vector<std::string>& alphabet = codepage.alphabet;
    std::mt19937 random(7);
    std::string text;
    std::vector<std::size_t> starts;  // the character starts, in order
    for (int k = 0; k < 20000; ++k) {
      const std::string& c = alphabet[random() % alphabet.size()];
      for (std::size_t b = 0; b < c.size(); ++b)
        if (b == 0 || c == "\r\n") starts.push_back(text.size() + b);
      text += c;
    }
    const std::string_view haystack = text;
    const auto expected = [&](const std::string& needle, std::size_t from) {
      for (auto at = std::lower_bound(starts.begin(), starts.end(), from); at != starts.end(); ++at)
        if (haystack.compare(*at, needle.size(), needle) == 0) return *at;
      return std::string_view::npos;
    };
    const Rarity rarity = rarityOf(text);
    for (int trial = 0; trial < 300; ++trial) {
      std::string entry;
      if (trial % 2 == 0) {
        // Bytes cut anywhere, often not at a character start.
        const std::size_t length = 1 + random() % (trial % 3 == 0 ? 100 : 9);
        entry = text.substr(random() % (text.size() - length), length);
      } else {
        for (std::size_t n = 1 + random() % 4; n > 0; --n)
          entry += alphabet[random() % alphabet.size()];
      }
      const Needle needle = prepare(entry, rarity, chosen);
      for (std::size_t k = 0, from = 0;;) {
        const std::size_t want = expected(entry, from);
        ASSERT_EQ(find(haystack, needle, from), want)
            << codepage.name << ": entry of " << entry.size() << " bytes";
        ASSERT_EQ(findScalar(haystack, needle, from), want)
            << codepage.name << ": entry of " << entry.size() << " bytes";
        if (want == std::string_view::npos) break;
        while (k < starts.size() && starts[k] <= want) ++k;
        if (k == starts.size()) break;
        from = starts[k];
      }
    }
  }
}

TEST(FindTest, Edges) {
  const std::string block(200, 'x');
  const struct {
    std::string haystack, needle;
    std::size_t from, expected;
  } cases[] = {
      {block + gbk("明月"), gbk("明月"), 0, 200},                   // at the very end
      {gbk("明月") + block, gbk("明月"), 0, 0},                     // at the very start
      {block + gbk("明"), gbk("明月"), 0, std::string_view::npos},  // cut off by the end
      {gbk("明月") + block + gbk("明月"), gbk("明月"), 2, 204},     // from the next character
      {block, "x", 200, std::string_view::npos},                    // from the end
      {std::string("a\0b", 3) + block, std::string("\0b", 2), 0, 1},
      {block + gbk("尽尽【"), gbk("【"), 0, 204},  // the mark across 尽尽 is passed over
  };
  const Codepage gbk936 = *codepageNamed("gbk");
  for (const auto& c : cases)
    EXPECT_EQ(find(c.haystack, prepare(c.needle, rarityOf(c.haystack), gbk936), c.from), c.expected)
        << c.needle;
}

// findAny() against a walk over the character starts that tries every needle at each, for 1, 2,
// 8, 40 and 300 needles at once, on the same kinds of text as above: needles cut from the text
// anywhere (single bytes, pieces that overlap, share prefixes or lie across 64-byte blocks) and
// made of the alphabet's characters (so that many are found only across a boundary, falsely),
// searched from each found start on, by the vector scan and the scalar search alike. Some texts
// end with a needle, so that the last bytes are searched too.
TEST(FindAnyTest, AgreesWithACharacterWalk) {
  for (const Alphabet& codepage : alphabets()) {
    const Codepage chosen = *codepageNamed(codepage.name);
    const std::vector<std::string>& alphabet = codepage.alphabet;
    std::mt19937 random(11);
    for (const std::size_t count : {1, 2, 8, 40, 300}) {
      for (int trial = 0; trial < 6; ++trial) {
        std::string text;
        std::vector<std::size_t> starts;  // the character starts, in order
        for (std::size_t k = 0, n = 300 + random() % 3000; k < n; ++k) {
          const std::string& c = alphabet[random() % alphabet.size()];
          for (std::size_t b = 0; b < c.size(); ++b)
            if (b == 0 || c == "\r\n") starts.push_back(text.size() + b);
          text += c;
        }
        // The shortest needle of 1, 2 or 3 bytes, since the scan looks at as many first bytes.
        const std::size_t least = 1 + trial / 2;
        std::vector<std::string> entries;
        for (std::size_t k = 0; k < count; ++k) {
          std::string entry;
          if (random() % 2 == 0) {
            const std::size_t length = least + random() % (random() % 4 == 0 ? 80 : 7);
            entry = text.substr(random() % (text.size() - length), length);
          } else {
            for (std::size_t n = least + random() % 3; n > 0; --n)
              entry += alphabet[random() % alphabet.size()];
          }
          entries.push_back(entry);
        }
        if (trial % 2 == 1) {
          // The text ends with a needle of three characters.
          std::string last;
          for (int n = 0; n < 3; ++n) {
            const std::string& c = alphabet[random() % alphabet.size()];
            for (std::size_t b = 0; b < c.size(); ++b)
              if (b == 0 || c == "\r\n") starts.push_back(text.size() + b);
            text += c;
            last += c;
          }
          entries.push_back(last);
        }
        const std::string_view haystack = text;
        const auto expected = [&](std::size_t from) {
          for (auto at = std::lower_bound(starts.begin(), starts.end(), from); at != starts.end();
               ++at)
            for (std::size_t which = 0; which < entries.size(); ++which)
              if (haystack.compare(*at, entries[which].size(), entries[which]) == 0)
                return Found{*at, which};
          return Found{std::string_view::npos, std::string_view::npos};
        };
        const Needles needles =
            prepareAll({entries.begin(), entries.end()}, rarityOf(haystack), chosen);
        for (std::size_t k = 0, from = 0;;) {
          const Found want = expected(from);
          for (const Found got :
               {findAny(haystack, needles, from), findAnyScalar(haystack, needles, from)}) {
            ASSERT_EQ(got.at, want.at)
                << codepage.name << ": " << entries.size() << " needles, from " << from;
            ASSERT_EQ(got.which, want.which) << codepage.name << ": at " << want.at;
          }
          if (want.at == std::string_view::npos) break;
          while (k < starts.size() && starts[k] <= want.at) ++k;
          if (k == starts.size()) break;
          from = starts[k];
        }
      }
    }
  }
}

// Where each needle lies in the text, and which one is told.
TEST(FindAnyTest, Edges) {
  const std::string block(200, 'x');
  constexpr std::size_t none = std::string_view::npos;
  const Codepage gbk936 = *codepageNamed("gbk");
  const struct {
    std::string haystack;
    std::vector<std::string> needles;
    std::size_t from;
    Found expected;
  } cases[] = {
      {block + gbk("明月"), {gbk("清风"), gbk("明月")}, 0, {200, 1}},    // at the very end
      {gbk("明月") + block, {gbk("清风"), gbk("明月")}, 0, {0, 1}},      // at the very start
      {block + gbk("明"), {gbk("明月"), gbk("清风")}, 0, {none, none}},  // cut off by the end
      {std::string(63, 'x') + gbk("明月") + block, {gbk("月"), gbk("明月")}, 0, {63, 1}},  // across
      {gbk("明月") + block + gbk("明月"), {gbk("明月"), "y"}, 2, {204, 0}},  // from the next one
      {block, {"x", "y"}, 200, {none, none}},                                // from the end
      {block + "ab", {"abc", "b", "a"}, 0, {200, 2}},      // a longer needle cut off by the end
      {block + "abc", {"abc", "ab", "a"}, 100, {200, 0}},  // several there: the first listed
      {block + "abc", {"a", "ab", "a"}, 0, {200, 0}},      // repeated
      {std::string("a\0b", 3) + block, {std::string("\0b", 2), "zz"}, 0, {1, 0}},
      {block + gbk("尽尽【"), {gbk("【"), gbk("〉")}, 0, {204, 0}},  // the mark across 尽尽
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> views(c.needles.begin(), c.needles.end());
    // The same needles among 39 found nowhere, so that the many-needle scan meets them too.
    std::vector<std::string> others;
    for (int k = 0; k < 39; ++k) {
      std::string name(1, 'z');  // not "z" + ...: GCC 12 at -O3 warns of a false -Wrestrict
      name += std::to_string(k);
      others.push_back(name);
    }
    std::vector<std::string_view> many(views);
    many.insert(many.end(), others.begin(), others.end());
    for (const auto& list : {views, many}) {
      const Needles needles = prepareAll(list, rarityOf(c.haystack), gbk936);
      for (const Found got :
           {findAny(c.haystack, needles, c.from), findAnyScalar(c.haystack, needles, c.from)}) {
        EXPECT_EQ(got.at, c.expected.at) << c.needles[0] << ", " << list.size() << " needles";
        EXPECT_EQ(got.which, c.expected.which) << c.needles[0] << ", " << list.size();
      }
    }
  }
}

}  // namespace
}  // namespace tessivar
