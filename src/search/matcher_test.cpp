#include "search/matcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "anthology/read.h"
#include "fixture.h"
#include "platform/file.h"
#include "search/cross_lines.h"
#include "search/distance.h"
#include "search/folded_line.h"
#include "search/forms.h"
#include "search/slips.h"
#include "search/source.h"

namespace tessivar {
namespace {

using testing::gbk;

// A hit or a mark as the line's number and the stored text it covers, in UTF-8.
struct Seen {
  std::size_t line;
  std::string text;
  bool operator==(const Seen&) const = default;
};

std::string shown(const Texts& texts, const Span& span) {
  return *testing::fromCharset("GBK", texts.all().substr(span.start, span.end - span.start));
}

std::vector<Seen> hitsOf(const Texts& texts, Source&& source) {
  std::vector<Seen> seen;
  while (const std::optional<Hit> hit = source.next())
    for (const Span& span : hit->spans)
      seen.push_back({testing::numberOf(texts, hit->line), shown(texts, span)});
  return seen;
}

std::vector<Seen> marksOf(const Texts& texts, const Matcher& matcher) {
  std::vector<Seen> seen;
  for (std::size_t i = 0;; ++i) {
    const Line line = testing::nth(texts, i);
    for (const Span& span : matcher.marks(line)) seen.push_back({i, shown(texts, span)});
    if (line.next == texts.all().size()) return seen;
  }
}

// Each mode's hits in file order, one for each line however often it matches there, with the
// stored text of the match; and the marks of every line, each match once, left to right. (Exact
// and loose hits all cost 0: best first is file order, as BestFirstKeepsFileOrderAmongEquals
// shows, and FuzzyHitsAndMarks takes best first with costs.)
TEST(MatcherTest, HitsAndMarks) {
  const Texts texts = testing::textsOf("【月】\n明月，明月\n尽尽\n明，月光\n明 月\n靜夜，静夜\n");
  const Rarity rarity = rarityOf(texts.all());
  const auto exact = [&](const char* entry) { return exactMatcher(texts, rarity, entry); };
  const auto loose = [&](const char* entry) { return looseMatcher(texts, rarity, entry); };
  using Make = std::function<std::unique_ptr<Matcher>(const char*)>;
  const struct {
    const char* name;
    Make make;
    const char* entry;
    std::vector<Seen> hits;
    std::vector<Seen> marks;
  } cases[] = {
      {"exact", exact, "明月", {{1, "明月"}}, {{1, "明月"}, {1, "明月"}}},
      // 尽尽 holds the bytes of 【 across its two characters.
      {"exact, a character's bytes across two", exact, "【", {{0, "【"}}, {{0, "【"}}},
      {"exact, not in the code page", exact, "😀", {}, {}},
      {"loose: punctuation and spaces inside the match are marked",
       loose,
       "明月",
       {{1, "明月"}, {3, "明，月"}, {4, "明 月"}},
       {{1, "明月"}, {1, "明月"}, {3, "明，月"}, {4, "明 月"}}},
      // Two spellings of the key character, found in one pass.
      {"loose, traditional and simplified",
       loose,
       "静夜",
       {{5, "靜夜"}},
       {{5, "靜夜"}, {5, "静夜"}}},
      {"loose, only punctuation", loose, "。，", {}, {}},
      // Pinyin: each syllable a position of characters, the traditional forms among them.
      {"loose, pinyin",
       loose,
       "mingyue",
       {{1, "明月"}, {3, "明，月"}, {4, "明 月"}},
       {{1, "明月"}, {1, "明月"}, {3, "明，月"}, {4, "明 月"}}},
      {"loose, pinyin with tones",
       loose,
       "ming2 yue4",
       {{1, "明月"}, {3, "明，月"}, {4, "明 月"}},
       {{1, "明月"}, {1, "明月"}, {3, "明，月"}, {4, "明 月"}}},
      {"loose, pinyin with a wrong tone", loose, "ming3 yue4", {}, {}},
      {"loose, pinyin finds both forms",
       loose,
       "jingye",
       {{5, "靜夜"}},
       {{5, "靜夜"}, {5, "静夜"}}},
      {"loose, a line break", loose, "月\r光", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(marksOf(texts, *c.make(c.entry)), c.marks) << c.name;
    EXPECT_EQ(hitsOf(texts, Source(c.make(c.entry), Order::kFile)), c.hits) << c.name;
  }
}

// Loose and fuzzy search take every line as a candidate, or only those with a key, as they choose
// (a common syllable's keys stop the scan at most lines): forced either way, in code pages where
// a line's bytes tell what it holds (GBK, UTF-8) and where they don't (GB18030), the hits are the
// same, line by line, span by span, cost by cost.
TEST(MatcherTest, EveryLineAndKeyLinesHitAlike) {
  const char* text =
      "【静夜思】\n床前明月光，疑是地上霜。\n举头望明月，低头思故乡。\n明月几时有？把酒问青天。\n"
      "春眠不觉晓，处处闻啼鸟。\n夜来风雨声，花落知多少。\n靜夜思 Li Bai\nMoon light 明 月\n"
      "南干甘露\n";
  const struct {
    const char* entry;
    bool fuzzy;                     // else loose
    std::optional<unsigned> asked;  // by fuzzy search; none: the default budget
    std::vector<std::size_t> lines;
    bool crosses = false;  // a hit only when lines of a body are read as one
  } cases[] = {
      {"明月", false, std::nullopt, {1, 2, 3, 7}},
      {"mingyue", false, std::nullopt, {1, 2, 3, 7}},
      {"ming yue4", false, std::nullopt, {1, 2, 3, 7}},
      {"jingye", false, std::nullopt, {0, 6}},
      {"si", false, std::nullopt, {0, 2, 6}},
      {"li", false, std::nullopt, {6, 7}},  // the letters, and no character that reads li
      {"LIGHT", false, std::nullopt, {7}},
      {"chuang qian", false, std::nullopt, {1}},
      // Initials, alone and beside syllables; a run that is no pinyin as its letters.
      {"jys", false, std::nullopt, {0, 6}},
      {"cqmyg", false, std::nullopt, {1}},
      {"cqmy guang", false, std::nullopt, {1}},
      {"light ming yue", false, std::nullopt, {7}},
      {"shi", false, std::nullopt, {1, 3}},
      {"月光", false, std::nullopt, {1}},
      {"床前明月光疑是地上霜", true, std::nullopt, {1}},
      {"举头望明月低头思故里", true, std::nullopt, {2}},
      {"明月几时有", true, 1, {3}},
      {"mingyue", true, std::nullopt, {1, 2, 3, 7}},
      {"chuangqianmingyueguang", true, std::nullopt, {1}},
      {"ju tou wang ming yue", true, 1, {2}},
      // A run that is neither syllables nor initials costs one difference.
      {"chuang qian ming yue gaung", true, std::nullopt, {1}},
      {"jtwmy", true, std::nullopt, {2}},
      // Split nan gan gan ga, or nang ang ang a: no node that every way passes to cut it at, and
      // every line is a candidate.
      {"nanganganga", true, 1, {8}},
      // Across the line breaks of the body, when the poems are given.
      {"故乡明月", false, std::nullopt, {2}, true},
      {"gu xiang ming yue", false, std::nullopt, {2}, true},
      {"地上霜举头望明月", true, 1, {1}, true},
      {"di shang shuang ju tou wang", true, 1, {1}, true},
      {"hua luo zhi duo shao jing ye", true, 1, {5}, true},
  };
  for (const char* codepageName : {"gbk", "gb18030", "utf-8"}) {
    const Codepage codepage = *codepageNamed(codepageName);
    Read read = index(held(*codepage.encode(text)), codepage);
    ASSERT_TRUE(read.texts) << codepageName;
    const Texts& texts = *read.texts;
    const Rarity rarity = rarityOf(texts.all());
    const PoemIndex index = *indexPoems(texts);
    for (const auto& c : cases)
      for (const PoemIndex* poems : {static_cast<const PoemIndex*>(nullptr), &index}) {
        const std::string name = std::string(codepageName) + (poems ? ", as poems" : "");
        std::vector<std::vector<Hit>> walks;
        for (const Walk walk : {Walk::kChosen, Walk::kEveryLine, Walk::kKeyLines}) {
          std::unique_ptr<Matcher> matcher =
              c.fuzzy ? fuzzyMatcher(texts, rarity, c.entry, c.asked, walk, poems)
                      : looseMatcher(texts, rarity, c.entry, walk, poems);
          walks.emplace_back();
          while (std::optional<Hit> hit = matcher->next()) walks.back().push_back(std::move(*hit));
        }
        std::vector<std::size_t> lines;
        for (const Hit& hit : walks[0]) lines.push_back(testing::numberOf(texts, hit.line));
        EXPECT_EQ(lines, c.crosses && !poems ? std::vector<std::size_t>{} : c.lines)
            << c.entry << " in " << name;
        for (std::size_t w = 1; w < walks.size(); ++w) {
          ASSERT_EQ(walks[w].size(), walks[0].size())
              << c.entry << " in " << name << ", walk " << w;
          for (std::size_t k = 0; k < walks[0].size(); ++k) {
            EXPECT_EQ(walks[w][k].line.start, walks[0][k].line.start) << c.entry << " in " << name;
            EXPECT_EQ(walks[w][k].cost, walks[0][k].cost) << c.entry << " in " << name;
            EXPECT_EQ(walks[w][k].spans, walks[0][k].spans) << c.entry << " in " << name;
          }
        }
      }
  }
}

// Characters that show as nothing (ignorable(), fold.h) are passed over by loose and fuzzy search
// as punctuation is, in characters and in pinyin, typed in the entry (even inside a syllable) or
// stored in the line, in each code page that can store them (GBK can't: there the line holds
// none), whichever lines are walked, inside a line and, given the poems, at a line's end. A |
// in an entry or a stored text stands for the character.
TEST(MatcherTest, InvisibleCharactersArePassedOver) {
  const std::string text = "【题】无名\n床前明月光\n静夜|思\n低头|\n思故乡\n静夜思\n";
  const struct {
    const char* entry;
    bool fuzzy;  // else loose
    std::vector<Seen> hits;
    bool crosses = false;  // a hit only when lines of a body are read as one
  } cases[] = {
      {"静夜思", false, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"静夜|思", false, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"|静|夜|思|", false, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"jing ye|si", false, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"ji|ng|ye si", false, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"jys", false, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"j|ys", false, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"静夜|思", true, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"jing ye|si", true, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"ji|ng|ye si", true, {{2, "静夜|思"}, {5, "静夜思"}}},
      {"低头思故", false, {{3, "低头|\n思故"}}, true},
      {"低头|思故", false, {{3, "低头|\n思故"}}, true},
      {"di tou si|gu", false, {{3, "低头|\n思故"}}, true},
      {"低头|思故", true, {{3, "低头|\n思故"}}, true},
      {"|", false, {}},
      {"|", true, {}},
  };
  const auto with = [](std::string text, const std::string& invisible) {
    for (std::size_t at = 0; (at = text.find('|', at)) != text.npos; at += invisible.size())
      text.replace(at, 1, invisible);
    return text;
  };
  for (const auto& [invisible, name] :
       {std::pair{"\u200B", "U+200B"}, std::pair{"\u00AD", "U+00AD"}, std::pair{"\uFEFF", "U+FEFF"},
        std::pair{"\u2060", "U+2060"}})
    for (const auto& [codepageName, charset] :
         {std::pair{"gb18030", "GB18030"}, std::pair{"utf-8", "UTF-8"}, std::pair{"gbk", "GBK"}}) {
      const std::string stored = std::string_view(codepageName) == "gbk" ? "" : invisible;
      const Codepage codepage = *codepageNamed(codepageName);
      Read read = index(held(*codepage.encode(with(text, stored))), codepage);
      ASSERT_TRUE(read.texts) << codepageName;
      const Texts& texts = *read.texts;
      const Rarity rarity = rarityOf(texts.all());
      const PoemIndex index = *indexPoems(texts);
      for (const auto& c : cases)
        for (const PoemIndex* poems : {static_cast<const PoemIndex*>(nullptr), &index})
          for (const Walk walk : {Walk::kChosen, Walk::kEveryLine, Walk::kKeyLines}) {
            const std::string entry = with(c.entry, invisible);
            std::unique_ptr<Matcher> matcher =
                c.fuzzy ? fuzzyMatcher(texts, rarity, entry, 0, walk, poems)
                        : looseMatcher(texts, rarity, entry, walk, poems);
            std::vector<Seen> hits;
            while (std::optional<Hit> hit = matcher->next()) {
              EXPECT_EQ(hit->cost, 0u) << c.entry;
              for (const Span& span : hit->spans)
                hits.push_back(
                    {testing::numberOf(texts, hit->line),
                     *testing::fromCharset(charset,
                                           texts.all().substr(span.start, span.end - span.start))});
            }
            std::vector<Seen> wanted;
            if (!c.crosses || poems)
              for (const Seen& seen : c.hits)
                wanted.push_back({seen.line, with(seen.text, stored)});
            EXPECT_EQ(hits, wanted)
                << c.entry << " with " << name << " in " << codepageName
                << (poems ? ", as poems" : "") << ", walk " << static_cast<int>(walk);
          }
    }
}

// Given the poems, loose and fuzzy entries run across the line breaks of a poem's body, blank and
// punctuation-only lines included, but never into or out of a title line or a section heading, nor
// past a poem's end. The hit is the line where the match starts, with the stored text of the whole
// match; each line it covers is marked with its part.
TEST(MatcherTest, AcrossLineBreaks) {
  const Texts texts = testing::textsOf(
      "楼上看山\n"                  // 0: the untitled poem before the first title line
      "【登鹳雀楼】王之涣\n"        // 1
      "白日依山尽，黄河入海流。\n"  // 2
      "欲穷千里目，更上一层楼。\n"  // 3
      "【春晓】孟浩然\n"            // 4
      "春眠不觉晓，处处闻啼鸟。\n"  // 5
      "\n"                          // 6
      "……\n"                        // 7
      "夜来风雨声，花落知多少。\n"  // 8
      "第二卷\n"                    // 9: a section heading
      "千山鸟飞绝，\n"              // 10
      "万径人踪灭。\n"              // 11
      "孤舟蓑笠翁，\n"              // 12
      "独钓寒江雪");                // 13: the text's last line, with no break
  const Rarity rarity = rarityOf(texts.all());
  const PoemIndex poems = *indexPoems(texts);
  const auto loose = [&](const char* entry) {
    return looseMatcher(texts, rarity, entry, Walk::kChosen, &poems);
  };
  const auto fuzzy = [&](const char* entry) {
    return fuzzyMatcher(texts, rarity, entry, std::nullopt, Walk::kChosen, &poems);
  };
  using Make = std::function<std::unique_ptr<Matcher>(const char*)>;
  const std::string quatrain = "白日依山尽，黄河入海流。\n欲穷千里目，更上一层楼";
  const struct {
    const char* name;
    Make make;
    const char* entry;
    std::vector<Seen> hits;
    std::vector<Seen> marks;  // of every line
  } cases[] = {
      {"loose, two verses on two lines",
       loose,
       "黄河入海流欲穷千里目",
       {{2, "黄河入海流。\n欲穷千里目"}},
       {{2, "黄河入海流。"}, {3, "欲穷千里目"}}},
      {"fuzzy, one character wrong of ten",
       fuzzy,
       "黄河入海流欲穷千里日",
       {{2, "黄河入海流。\n欲穷千里目"}},
       {{2, "黄河入海流。"}, {3, "欲穷千里目"}}},
      {"loose, a quatrain pasted whole",
       loose,
       "白日依山尽，黄河入海流。欲穷千里目，更上一层楼。",
       {{2, quatrain}},
       {{2, "白日依山尽，黄河入海流。"}, {3, "欲穷千里目，更上一层楼"}}},
      {"fuzzy, a quatrain pasted whole with two wrong",
       fuzzy,
       "白日依山近黄河入海流欲穷千里木更上一层楼",
       {{2, quatrain}},
       {{2, "白日依山尽，黄河入海流。"}, {3, "欲穷千里目，更上一层楼"}}},
      {"loose, pinyin",
       loose,
       "hai liu yù qiong",
       {{2, "海流。\n欲穷"}},
       {{2, "海流。"}, {3, "欲穷"}}},
      {"loose, not from the title line", loose, "王之涣白日", {}, {}},
      {"loose, not from the untitled poem into a title line", loose, "看山登鹳雀楼", {}, {}},
      {"loose, not past a poem's end", loose, "一层楼春晓", {}, {}},
      {"loose, not past a poem's end into its body", loose, "一层楼春眠", {}, {}},
      {"fuzzy, not past a poem's end", fuzzy, "更上一层楼春眠不觉晓处", {}, {}},
      {"loose, not into a section heading", loose, "知多少第二卷", {}, {}},
      {"loose, not out of a section heading", loose, "第二卷千山", {}, {}},
      {"loose, across a blank and a punctuation-only line",
       loose,
       "啼鸟夜来",
       {{5, "啼鸟。\n\n……\n夜来"}},
       {{5, "啼鸟。"}, {7, "……"}, {8, "夜来"}}},
      {"loose, one phrase a line, over three lines",
       loose,
       "鸟飞绝万径人踪灭孤",
       {{10, "鸟飞绝，\n万径人踪灭。\n孤"}},
       {{10, "鸟飞绝，"}, {11, "万径人踪灭。"}, {12, "孤"}}},
      {"loose, into the text's last line",
       loose,
       "蓑笠翁独钓寒江雪",
       {{12, "蓑笠翁，\n独钓寒江雪"}},
       {{12, "蓑笠翁，"}, {13, "独钓寒江雪"}}},
      {"loose, in the text's last line", loose, "寒江雪", {{13, "寒江雪"}}, {{13, "寒江雪"}}},
      {"fuzzy, a quatrain one phrase a line",
       fuzzy,
       "千山鸟飞绝万径人踪灭孤舟蓑立翁独钓寒江雪",
       {{10, "千山鸟飞绝，\n万径人踪灭。\n孤舟蓑笠翁，\n独钓寒江雪"}},
       {{10, "千山鸟飞绝，"}, {11, "万径人踪灭。"}, {12, "孤舟蓑笠翁，"}, {13, "独钓寒江雪"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hitsOf(texts, Source(c.make(c.entry), Order::kFile)), c.hits) << c.name;
    EXPECT_EQ(marksOf(texts, *c.make(c.entry)), c.marks) << c.name;
  }
}

// A match that starts in a line before its key's and ends in a line after it: the lines brought
// by a candidate are passed over together only when the bytes to the end of the candidate's own
// window can't hold a match. 月 is the rarest character, so the key.
TEST(MatcherTest, AcrossLineBreaksFromBeforeTheKey) {
  const Texts texts = testing::textsOf(
      "【甲】\n"
      "明明风风\n"
      "【乙】\n"
      "山明\n"  // 3
      "月\n"
      "风山\n");
  const Rarity rarity = rarityOf(texts.all());
  const PoemIndex poems = *indexPoems(texts);
  const std::vector<Seen> hits = {{3, "明\n月\n风"}};
  EXPECT_EQ(hitsOf(texts, Source(looseMatcher(texts, rarity, "明月风", Walk::kChosen, &poems),
                                 Order::kFile)),
            hits);
  EXPECT_EQ(hitsOf(texts, Source(fuzzyMatcher(texts, rarity, "明月风", std::nullopt, Walk::kChosen,
                                              &poems),
                                 Order::kFile)),
            hits);
}

// A line longer than a slice (CrossLines::kSlice bytes) is tested a slice at a time: a match that
// starts in one slice and ends in the next, or in the next line, is found and marked as in a short
// line; the hit is the line's first match, or its nearest stretch over all its slices; a long title
// line still joins no line after it. The lines here are of 的 but for the entry's characters, each
// character two bytes, so that its slices end every kSlice bytes from the line's start.
TEST(MatcherTest, LongLinesInSlices) {
  const std::size_t chars = CrossLines::kSlice / 2;  // a slice's characters
  const auto line = [&](std::size_t n, std::vector<std::pair<std::size_t, std::string>> put) {
    std::vector<std::string> each(n, "的");
    for (const auto& [at, text] : put)
      for (std::size_t k = 0; k < text.size(); k += 3) each[at + k / 3] = text.substr(k, 3);
    std::string out;
    for (const std::string& c : each) out += c;
    return out;
  };
  const std::size_t n = 4 * chars + 100;
  const Texts texts = testing::textsOf(
      "【题】\n" +
      // 1: 明 | 月光 across the first end of a slice, 明月 | 光 across the second, one wholly in
      // the fourth slice, and 明月 at its end, whose 光 is the next line's.
      line(n, {{chars - 1, "明月光"},
               {2 * chars - 2, "明月光"},
               {3 * chars, "明月光"},
               {n - 2, "明月"}}) +
      "\n光风\n【乙】\n" +
      // 4: a slip in the first slice, the entry across the end of the second.
      line(n, {{10, "明悦光"}, {2 * chars - 1, "明月光"}}) +
      // 5: a title line across the end of its first slice, and 明月 at its end.
      "\n【" + line(n, {{chars - 2, "明月光"}, {n - 2, "明月"}}) + "\n光\n");
  const Rarity rarity = rarityOf(texts.all());
  const PoemIndex poems = *indexPoems(texts);
  const auto loose = [&] { return looseMatcher(texts, rarity, "明月光", Walk::kChosen, &poems); };
  const auto fuzzy = [&] {
    return fuzzyMatcher(texts, rarity, "明月光", std::nullopt, Walk::kChosen, &poems);
  };
  const std::vector<Seen> hits = {{1, "明月光"}, {4, "明月光"}, {5, "明月光"}};
  EXPECT_EQ(hitsOf(texts, Source(loose(), Order::kFile)), hits);
  EXPECT_EQ(hitsOf(texts, Source(fuzzy(), Order::kFile)), hits);
  const std::vector<Seen> looseMarks = {{1, "明月光"}, {1, "明月光"}, {1, "明月光"}, {1, "明月"},
                                        {2, "光"},     {4, "明月光"}, {5, "明月光"}};
  EXPECT_EQ(marksOf(texts, *loose()), looseMarks);
  EXPECT_EQ(marksOf(texts, *fuzzy()), hits);
  // Each hit where the entry stands as typed, not at the slip before it, nor at a later one.
  const std::size_t at[] = {texts.all().find(gbk("明月光")),
                            texts.all().find(gbk("明月光"), testing::nth(texts, 4).start),
                            texts.all().find(gbk("明月光"), testing::nth(texts, 5).start)};
  std::unique_ptr<Matcher> matcher = fuzzy();
  for (const std::size_t start : at) {
    const std::optional<Hit> hit = matcher->next();
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->cost, 0u);
    EXPECT_EQ(hit->spans, (std::vector<Span>{{start, start + 6}}));
  }
  // Matches don't overlap from one slice to the next: 月月 across the end of the first slice, and
  // the third 月 alone. Of stretches as near in two slices, the first.
  const Texts more = testing::textsOf("【题】\n" + line(n, {{chars - 1, "月月月"}}) + "\n【乙】\n" +
                                      line(n, {{10, "明悦光"}, {2 * chars + 5, "明悦光"}}) + "\n");
  const Rarity moreRarity = rarityOf(more.all());
  const PoemIndex morePoems = *indexPoems(more);
  const std::vector<Seen> once = {{1, "月月"}};
  EXPECT_EQ(marksOf(more, *looseMatcher(more, moreRarity, "月月", Walk::kChosen, &morePoems)),
            once);
  matcher = fuzzyMatcher(more, moreRarity, "明月光", std::nullopt, Walk::kChosen, &morePoems);
  const std::optional<Hit> slip = matcher->next();
  ASSERT_TRUE(slip.has_value());
  const std::size_t first = more.all().find(gbk("明悦光"));
  EXPECT_EQ(slip->cost, 1u);
  EXPECT_EQ(slip->spans, (std::vector<Span>{{first, first + 6}}));
}

// A title longer than a slice (kSliceBytes) is measured a slice at a time (within()), as if
// folded whole: the first match there and the longest at its start, or the nearest stretch, the
// first and longest among equals, whichever slice it ends in. 洗 reads xi and xian, so that xian is
// 洗 alone or 洗安: with the first slice ending after 洗, 洗 was taken.
TEST(MatcherTest, TitlesMeasuredInSlices) {
  std::string filler;  // a slice of ， but for its last character
  for (std::size_t k = 0; k + 1 < kSliceBytes / 2; ++k) filler += "，";
  const struct {
    const char* entry;
    std::string title;
    const char* found;  // as folded whole
  } cases[] = {
      {"xian", filler + "洗安", "洗安"},
      {"xian", filler + "，" + filler + "洗安", "洗安"},
      {"明月", filler + "明月", "明月"},
      {"明月光", filler + "明月光", "明月光"},
  };
  for (const auto& c : cases)
    for (const bool fuzzy : {false, true}) {
      const Texts texts = testing::textsOf("【" + c.title + "】某\n明\n");
      const Rarity rarity = rarityOf(texts.all());
      const PoemIndex poems = *indexPoems(texts);
      const std::unique_ptr<Matcher> matcher =
          fuzzy ? fuzzyMatcher(texts, rarity, c.entry, std::nullopt, Walk::kChosen, &poems)
                : looseMatcher(texts, rarity, c.entry, Walk::kChosen, &poems);
      const std::size_t start = testing::nth(texts, 0).start + 2;  // after 【
      const std::optional<Measured> got = matcher->within({start, texts.all().find(gbk("】"))});
      ASSERT_TRUE(got.has_value()) << c.entry << (fuzzy ? " -Z" : " -l");
      EXPECT_EQ(got->cost, 0u);
      const std::string_view bytes =
          texts.all().substr(got->span.start, got->span.end - got->span.start);
      EXPECT_TRUE(bytes == gbk(c.found)) << c.entry << (fuzzy ? " -Z" : " -l");
    }
}

// Random anthologies of a few characters, with title lines, headings, blank and punctuation-only
// lines, against each line tested on the whole rest of its body folded at once: the same hits,
// costs and spans, whichever lines the matchers take as candidates and however far back they go.
TEST(MatcherTest, AcrossLineBreaksAgreeWithWholeBodies) {
  std::mt19937 random(5);
  const std::vector<std::string> pieces = {"明", "月", "光", "风", "，", "。", "\n", "\n"};
  const std::vector<std::string> starts = {"【月】\n", "第一卷\n", "\n", "……\n"};
  const std::vector<std::string> letters = {"明", "月", "光", "风"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (std::size_t n = 1 + random() % 60; n > 0; --n)
      text +=
          random() % 8 == 0 ? starts[random() % starts.size()] : pieces[random() % pieces.size()];
    std::string entry;
    for (std::size_t n = 1 + random() % 6; n > 0; --n) entry += letters[random() % letters.size()];
    const bool fuzzy = random() % 2 == 0;
    const std::optional<unsigned> asked = random() % 3;
    const Texts texts = testing::textsOf(text);
    if (texts.empty()) continue;
    const Rarity rarity = rarityOf(texts.all());
    const PoemIndex poems = *indexPoems(texts);
    const Lattice form = formsOf(entry).front();
    const unsigned most = fuzzyBudget(shortest(form), asked);
    // Each line on its text and the rest of its body's, folded.
    std::vector<Hit> expected;
    for (std::size_t i = 0;; ++i) {
      const Line line = testing::nth(texts, i);
      const std::size_t p = poems.poemAt(line.start);
      Folded whole = foldedLine(texts, line, true);
      const std::size_t first = whole.text.size();
      if (line.start >= poems.bodyStart(texts, p))
        for (std::size_t at = line.next; at < poems.end(p);) {
          const Line next = lineFrom(texts, at);
          const Folded f = foldedLine(texts, next, true);
          whole.text += f.text;
          whole.from.insert(whole.from.end(), f.from.begin(), f.from.end());
          at = next.next;
        }
      if (fuzzy) {
        if (const std::optional<Nearest> near =
                nearest(form, whole.text, most, first, slipsOf(entry, form)))
          expected.push_back(
              {line, near->cost, {{whole.from[near->start].start, whole.from[near->end - 1].end}}});
      } else if (const Match m = firstMatch({form}, whole.text, 0); m.length != 0 && m.at < first) {
        expected.push_back(
            {line, 0, {{whole.from[m.at].start, whole.from[m.at + m.length - 1].end}}});
      }
      if (line.next == texts.all().size()) break;
    }
    for (const Walk walk : {Walk::kChosen, Walk::kEveryLine, Walk::kKeyLines}) {
      std::unique_ptr<Matcher> matcher =
          fuzzy ? fuzzyMatcher(texts, rarity, entry, asked, walk, &poems)
                : looseMatcher(texts, rarity, entry, walk, &poems);
      std::vector<Hit> hits;
      while (std::optional<Hit> hit = matcher->next()) hits.push_back(std::move(*hit));
      ASSERT_EQ(hits.size(), expected.size()) << entry << (fuzzy ? " fuzzy" : " loose") << " in\n"
                                              << text;
      for (std::size_t k = 0; k < hits.size(); ++k) {
        EXPECT_EQ(hits[k].line.start, expected[k].line.start) << entry << " in\n" << text;
        EXPECT_EQ(hits[k].cost, expected[k].cost) << entry << " in\n" << text;
        EXPECT_EQ(hits[k].spans, expected[k].spans) << entry << " in\n" << text;
      }
    }
  }
}

// An entry in pinyin run together that splits in many ways (each xian is xian or xi an, changan
// chang an or chan gan, fangan fang an or fan gan, tianan three ways: 192 in all) finds its line
// loosely, and fuzzily with a syllable wrong, whichever of them it is.
TEST(MatcherTest, PinyinThatSplitsManyWays) {
  const Texts texts = testing::textsOf("【西安】\n西安先贤先生长安方案天安门\n先贤\n");
  const Rarity rarity = rarityOf(texts.all());
  const std::string line = "西安先贤先生长安方案天安门";
  const struct {
    const char* entry;
    std::vector<Seen> loose;
    std::vector<Seen> fuzzy;
  } cases[] = {
      {"xianxianxianxianshengchanganfangantiananmen", {{1, line}}, {{1, line}}},
      {"xianxianxianxianshengchanganfangantiananmin", {}, {{1, line}}},
      {"xianxian", {{1, "西安先"}, {2, "先贤"}}, {{1, "西安先"}, {2, "先贤"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hitsOf(texts, Source(looseMatcher(texts, rarity, c.entry), Order::kFile)), c.loose)
        << c.entry;
    EXPECT_EQ(
        hitsOf(texts, Source(fuzzyMatcher(texts, rarity, c.entry, std::nullopt), Order::kFile)),
        c.fuzzy)
        << c.entry;
  }
}

TEST(MatcherTest, FuzzyBudget) {
  const struct {
    std::size_t length;
    std::optional<unsigned> asked;
    unsigned budget;
  } cases[] = {
      // In halves: a slip one, a whole difference two.
      {1, std::nullopt, 0},
      {2, std::nullopt, 1},  // a slip, though no whole difference leaves most the same
      {4, std::nullopt, 1},
      {5, std::nullopt, 2},
      {9, std::nullopt, 2},
      {10, std::nullopt, 4},
      {14, std::nullopt, 4},
      {15, std::nullopt, 6},
      {49, std::nullopt, 18},
      {350000, std::nullopt, 18},  // a pasted page: no more than --fuzzy allows
      {0, std::nullopt, 0},
      {10, 0, 0},
      {2, 0, 0},
      {10, 3, 6},
      {10, 9, 9},  // four whole differences, and a slip
      {9, 9, 9},
      {3, 1, 2},
      {3, 9, 3},
      {2, 9, 1},
      {1, 9, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fuzzyBudget(c.length, c.asked), c.budget)
        << c.length << " characters, " << c.asked.value_or(99) << " asked";
}

// Fuzzy hits: the least halves of a difference in each line, the stored text of the nearest
// stretch, punctuation inside it included, and the same as the line's mark; best first. A
// homophone typed for a character, or a character of a near syllable (诗 shi for 思 si), is a
// slip, half a difference; a syllable near the one typed is a slip too. A character typed that is
// no text, or that the code page can't spell, is a whole difference like any other.
TEST(MatcherTest, FuzzyHitsAndMarks) {
  const Texts texts = testing::textsOf(
      "【静夜思】\n床前看月光，疑是地上霜。\n床前明月光，疑是地上霜。\n床前明月光疑是\n"
      "登鹳雀楼\n枫桥夜泊\n【诗】Huang Tingjian\n");
  const Rarity rarity = rarityOf(texts.all());
  const struct {
    const char* entry;
    std::optional<unsigned> asked;
    std::vector<std::pair<Seen, unsigned>> hits;  // best first
  } cases[] = {
      {"床前明月光疑是地上霜",
       std::nullopt,
       {{{2, "床前明月光，疑是地上霜"}, 0}, {{1, "床前看月光，疑是地上霜"}, 2}}},
      {"床前明月光疑是地上霜", 0, {{{2, "床前明月光，疑是地上霜"}, 0}}},
      {"床前明月光疑是地上霜",
       3,
       {{{2, "床前明月光，疑是地上霜"}, 0},
        {{1, "床前看月光，疑是地上霜"}, 2},
        {{3, "床前明月光疑是"}, 6}}},
      {"床前明月光\uFFFD是地上霜",
       std::nullopt,
       {{{2, "床前明月光，疑是地上霜"}, 2}, {{1, "床前看月光，疑是地上霜"}, 4}}},
      {"床前明月光😀是地上霜",
       std::nullopt,
       {{{2, "床前明月光，疑是地上霜"}, 2}, {{1, "床前看月光，疑是地上霜"}, 4}}},
      // 双 for 霜: a slip, and a slip ranks ahead of a whole difference.
      {"床前明月光疑是地上双",
       std::nullopt,
       {{{2, "床前明月光，疑是地上霜"}, 1}, {{1, "床前看月光，疑是地上霜"}, 3}}},
      {"靜夜詩", std::nullopt, {{{0, "静夜思"}, 1}}},
      {"靜夜詩", 1, {{{0, "静夜思"}, 1}}},
      {"靜夜詩", 0, {}},
      {"静夜时", std::nullopt, {{{0, "静夜思"}, 1}}},  // shi, near si
      {"静叶诗", std::nullopt, {}},                    // two slips: more than a half
      {"静夜看", std::nullopt, {}},                    // a whole difference
      {"登鹳鹊楼", std::nullopt, {{{4, "登鹳雀楼"}, 1}}},
      {"枫桥夜伯", std::nullopt, {{{5, "枫桥夜泊"}, 1}}},
      {"枫桥夜伯", 0, {}},
      // At a syllable's position, a character of a near syllable; a whole difference for another.
      {"jingyesi", std::nullopt, {{{0, "静夜思"}, 0}}},
      {"jingyeshi", std::nullopt, {{{0, "静夜思"}, 1}}},
      {"jinyesi", std::nullopt, {{{0, "静夜思"}, 1}}},
      {"jingyeka", std::nullopt, {}},
      // The letters of an entry in pinyin get no more differences than its pinyin: shuang, one
      // syllable, allows none, and is not 诗】Huang one letter off.
      {"shuang", std::nullopt, {{{1, "霜"}, 0}, {{2, "霜"}, 0}}},
      {"shuang", 2, {{{1, "霜"}, 0}, {{2, "霜"}, 0}}},
      {"Huang Tingjin", std::nullopt, {}},
      {"Huang Tingjin", 2, {{{6, "Huang Tingjian"}, 2}}},
      // A run that is no pinyin leaves the letters what a misspelled name is allowed.
      {"Huang Tingjan", std::nullopt, {{{6, "Huang Tingjian"}, 2}}},
  };
  for (const auto& c : cases) {
    Source source(fuzzyMatcher(texts, rarity, c.entry, c.asked), Order::kBest);
    std::vector<std::pair<Seen, unsigned>> hits;
    while (const std::optional<Hit> hit = source.next()) {
      ASSERT_EQ(hit->spans.size(), 1u) << c.entry;
      const Seen seen{testing::numberOf(texts, hit->line), shown(texts, hit->spans.front())};
      hits.push_back({seen, hit->cost});
      EXPECT_EQ(source.matcher().marks(hit->line), hit->spans) << c.entry;
    }
    EXPECT_EQ(hits, c.hits) << c.entry << " within " << c.asked.value_or(99);
  }
}

// Best first: fewest differences first, file order among equals.
TEST(MatcherTest, BestFirstKeepsFileOrderAmongEquals) {
  const Texts texts = testing::textsOf("甲\n乙\n丙\n丁\n");
  struct Ranked : Matcher {
    const Texts& texts;
    std::vector<unsigned> costs;
    std::size_t k = 0;
    Ranked(const Texts& t, std::vector<unsigned> c) : texts(t), costs(std::move(c)) {}
    std::optional<Hit> next() override {
      if (k == costs.size()) return std::nullopt;
      const Line line = testing::nth(texts, k);
      return Hit{line, costs[k++], {{line.start, line.end}}};
    }
    std::vector<Span> marks(const Line&) const override { return {}; }
    std::optional<Measured> within(Span) const override { return std::nullopt; }
  };
  std::vector<Seen> file = hitsOf(
      texts,
      Source(std::make_unique<Ranked>(texts, std::vector<unsigned>{2, 0, 1, 0}), Order::kFile));
  std::vector<Seen> best = hitsOf(
      texts,
      Source(std::make_unique<Ranked>(texts, std::vector<unsigned>{2, 0, 1, 0}), Order::kBest));
  EXPECT_EQ(file, (std::vector<Seen>{{0, "甲"}, {1, "乙"}, {2, "丙"}, {3, "丁"}}));
  EXPECT_EQ(best, (std::vector<Seen>{{1, "乙"}, {3, "丁"}, {2, "丙"}, {0, "甲"}}));
}

}  // namespace
}  // namespace tessivar

namespace tessivar {
namespace {

// An entry with a line break is in no line, in every mode: a match never spans two lines.
TEST(MatcherTest, LineBreakInTheEntry) {
  const Texts texts = testing::textsOf("床前看月光，疑是地上霜。\n床前\n月光\n");
  const Rarity rarity = rarityOf(texts.all());
  for (const char* entry : {"床前明月光\r疑是地上霜", "床前\n月光", "床前\r"}) {
    Search loose, fuzzy, lenient;
    loose.loose = true;
    fuzzy.fuzzy = lenient.fuzzy = true;
    lenient.differences = 9;
    for (const Search& search : {Search{}, loose, fuzzy, lenient})
      EXPECT_EQ(sourceFor(texts, rarity, entry, search).next(), std::nullopt)
          << entry
          << (search.fuzzy   ? " fuzzy"
              : search.loose ? " loose"
                             : " exact");
  }
}

// A search whose stop is set yields no more hits soon after, whichever walk it takes; one whose
// stop is given but never set finds every hit.
TEST(MatcherTest, StopEndsTheWalk) {
  constexpr std::size_t kPoems = 12000;
  std::string text;
  for (std::size_t k = 0; k < kPoems; ++k) text += "【诗】\r\n月明松间照，\r\n清泉石上流。\r\n";
  const Texts texts = testing::textsOf(text);
  const PoemIndex poems = *indexPoems(texts);
  const Rarity rarity = rarityOf(texts.all());
  const struct {
    const char* name;
    std::function<std::unique_ptr<Matcher>(const std::atomic<bool>*)> make;
  } walks[] = {
      {"loose, key lines",
       [&](auto stop) {
         return looseMatcher(texts, rarity, "照清泉", Walk::kKeyLines, &poems, stop);
       }},
      {"loose, shift scan",
       [&](auto stop) {
         return looseMatcher(texts, rarity, "照清泉", Walk::kEveryLine, &poems, stop);
       }},
      {"fuzzy, key lines",
       [&](auto stop) {
         return fuzzyMatcher(texts, rarity, "照清全", std::nullopt, Walk::kKeyLines, &poems, stop);
       }},
      {"fuzzy, every line",
       [&](auto stop) {
         return fuzzyMatcher(texts, rarity, "照清全", std::nullopt, Walk::kEveryLine, &poems, stop);
       }},
      {"several words",
       [&](auto stop) {
         Search search;
         search.loose = true;
         search.poems = &poems;
         search.stop = stop;
         return matcherFor(texts, rarity, "松间 石上", search);
       }},
  };
  for (const auto& walk : walks) {
    std::atomic<bool> stop{false};
    std::size_t all = 0;
    for (const std::unique_ptr<Matcher> matcher = walk.make(&stop); matcher->next();) ++all;
    EXPECT_EQ(all, walk.name == std::string("several words") ? 2 * kPoems : kPoems) << walk.name;
    stop = true;
    std::size_t stopped = 0;
    for (const std::unique_ptr<Matcher> matcher = walk.make(&stop); matcher->next();) ++stopped;
    EXPECT_LT(stopped, kPoems / 2) << walk.name;
  }
}

}  // namespace
}  // namespace tessivar
