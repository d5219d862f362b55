#include "pinyin/pinyin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

// The ways of an entry written out: syllables with their tone (none for any), initials with a
// dash (s-), characters as themselves, tokens apart by spaces and ways by " | ".
std::string written(const std::vector<std::vector<Token>>& ways) {
  std::string out;
  for (const std::vector<Token>& way : ways) {
    if (!out.empty()) out += " | ";
    for (std::size_t k = 0; k < way.size(); ++k) {
      if (k > 0) out += ' ';
      const Token& token = way[k];
      if (!token.initial.empty()) {
        out += token.initial + "-";
      } else if (!token.syllable) {
        out += utf8Of(token.character);
      } else {
        out += token.syllable->letters;
        if (token.syllable->tone != 0) out += std::to_string(token.syllable->tone);
      }
    }
  }
  return out;
}

TEST(PinyinTest, ReadsEachWayOfWriting) {
  const struct {
    std::string entry;
    std::string ways;
  } cases[] = {
      {"jingyesi", "jing ye si"},
      {"jing ye si", "jing ye si"},
      {"Jing Ye Si", "jing ye si"},
      {"JINGYESI", "jing ye si"},
      {"ｊｉｎｇｙｅｓｉ", "jing ye si"},  // full-width letters
      {"jing'ye'si", "jing ye si"},
      {"jìng yè sī", "jing4 ye4 si1"},
      {"jìngyèsī", "jing4 ye4 si1"},
      {"JÌNG", "jing4"},
      {"ji\u0300ng", "jing4"},  // a combining mark
      {"jing4 ye4 si1", "jing4 ye4 si1"},
      {"jing4ye4si1", "jing4 ye4 si1"},
      {"jìng4", "jing4"},  // mark and number agree
      {"de5 de0 de", "de5 de5 de"},
      {"静ye思", "静 ye 思"},
      {"静 ye，思", "静 ye 思"},
      // What shows as nothing is not there, even inside a syllable or before its tone mark.
      {"jing\u200Bye\u2060si", "jing ye si"},
      {"ji\u00ADng y\uFEFFe\u0300 si\u200B1", "jing ye4 si1"},
      {"静\u200Bye\u200B思", "静 ye 思"},
      // ü as ü, v and u:, with a tone on it; u after j, q, x and y as pinyin writes it.
      {"lü lv lu: lǜ lu:4 nv3", "lv lv lv lv4 lv4 nv3"},
      {"ju jv qü xu:e", "ju ju qu xue | ju ju qu xu e"},
      {"lue'nüe", "lve nve | lve nv e | lu e nve | lu e nv e"},
      {"ng", "ng"},
      {"hm", "hm"},
      {"ń", "n2"},
      {"jing４ ye４", "jing4 ye4"},  // full-width tone digits
      {"ɡuɑng", "guang | gu ang"},   // the printed forms of a and g
      {"ế ề", "e2 e4"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(testing::pinyinWays(c.entry)), c.ways) << c.entry;
}

TEST(PinyinTest, SplitsEveryWayUnlessABoundaryIsGiven) {
  const struct {
    std::string entry;
    std::string ways;
  } cases[] = {
      {"xian", "xian | xi an"},
      {"xi'an", "xi an"},
      {"xi an", "xi an"},
      {"xīan", "xi1 an"},  // the mark is on i: not xian, which marks its a
      {"xiān", "xian1 | xi an1"},
      {"xi1an", "xi1 an"},
      {"changan", "chang an | chan gan"},
      {"fangan", "fang an | fan gan"},
      {"fang'an", "fang an"},
      {"fan'gan", "fan gan"},
      {"xianxian", "xian xian | xian xi an | xi an xian | xi an xi an"},
      {"ni", "ni"},  // n is a syllable only alone: never n i
      {"tianan4", "tian an4 | ti an an4 | ti a nan4"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(testing::pinyinWays(c.entry)), c.ways) << c.entry;
}

// A run that splits into no syllables is read as initials: each letter the start of one
// character's syllable, zh, ch and sh also as one; a, o and e start syllables, i, u and v none.
TEST(PinyinTest, RunsThatAreNoSyllablesAreInitials) {
  const struct {
    std::string entry;
    std::string ways;
  } cases[] = {
      {"jys", "j- y- s-"},
      {"CQMYG", "c- q- m- y- g-"},
      {"zhm", "zh- m- | z- h- m-"},
      {"chsh", "ch- sh- | ch- s- h- | c- h- sh- | c- h- s- h-"},
      {"xyz", "x- y- z-"},
      {"s", ""},            // one letter alone is no initials: it would find most lines
      {"gbo", "g- b- o-"},  // o starts syllables of its own
      {"ao", "ao | a o"},   // syllables when it splits so: never initials
      {"cqmy guang", "c- q- m- y- guang | c- q- m- y- gu ang"},  // runs of each kind in one entry
      {"jys静", "j- y- s- 静"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(testing::pinyinWays(c.entry)), c.ways) << c.entry;
}

// A run that reads neither as syllables nor as initials spoils only itself: it stands as its
// letters or as one position of no character (kNoReading, U+FFFD), beside the other runs read as
// pinyin.
TEST(PinyinTest, ARunThatIsNoPinyinSpoilsOnlyItself) {
  const struct {
    std::string entry;
    std::string ways;
  } cases[] = {
      {"libai vs 杜甫", "li bai \uFFFD 杜 甫 | li bai v s 杜 甫"},
      {"kan'gaung", "kan \uFFFD | kan g a u n g"},
      {"jing ye s", "jing ye \uFFFD | jing ye s"},  // one letter: no initial
      {"jys3 ye", "\uFFFD ye | j y s 3 ye"},        // initials take no tone
      {"jīng4 ye", "\uFFFD ye | j ī n g 4 ye"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(testing::pinyinWays(c.entry)), c.ways) << c.entry;
  // With no run read as pinyin, the entry is only letters.
  for (const std::string entry :
       {"", "静夜思", "，", "jingyesix", "Tessivar", "jīng4", "jīīng", "ngai", "love"}) {
    EXPECT_FALSE(pinyinLattice(entry)) << entry << ": " << written(testing::pinyinWays(entry));
  }
  // A digit that follows no letters stands for itself.
  EXPECT_EQ(written(testing::pinyinWays("3 ge")), "3 ge");
  EXPECT_EQ(written(testing::pinyinWays("jing6")), "jing 6");
}

// Letters that split many ways make a lattice that grows with their length: forty xian (each xian
// or xi an) have 2^40 ways, in a node for each syllable's end. Every lattice keeps its promises:
// each edge goes forward, the edges by the node they leave and then the furthest first, every node
// on some way, every token taken and each once; the first ways listed take the longer syllables.
TEST(PinyinTest, ManyWaysMakeASmallLattice) {
  std::string forty;
  for (int k = 0; k < 40; ++k) forty += "xian";
  const std::optional<PinyinLattice> lattice = pinyinLattice(forty);
  ASSERT_TRUE(lattice);
  EXPECT_EQ(lattice->nodes, 81u);
  EXPECT_EQ(lattice->edges.size(), 120u);
  EXPECT_EQ(lattice->tokens.size(), 3u);  // xian, xi and an, each once
  // Initials too: each sh is sh, or s then h (2^1000 ways), in a node for each letter.
  std::string shs;
  for (int k = 0; k < 1000; ++k) shs += "sh";
  const std::optional<PinyinLattice> initials = pinyinLattice(shs);
  ASSERT_TRUE(initials);
  EXPECT_EQ(initials->nodes, 2001u);
  EXPECT_EQ(initials->edges.size(), 3000u);
  EXPECT_EQ(initials->tokens.size(), 3u);  // sh, s and h
  for (const std::string& entry :
       {forty, std::string("tianan4"), std::string("静ye xian'gan"), std::string("zhchsh jys"),
        std::string("libai vs 杜甫"), std::string("chuang qian kan yue gaung")}) {
    const std::optional<PinyinLattice> g = pinyinLattice(entry);
    ASSERT_TRUE(g) << entry;
    std::vector<bool> into(g->nodes, false), from(g->nodes, false);
    std::vector<bool> taken(g->tokens.size(), false);
    for (std::size_t k = 0; k < g->edges.size(); ++k) {
      const Lattice::Edge& edge = g->edges[k];
      EXPECT_LT(edge.from, edge.to) << entry;
      if (k > 0) {
        const Lattice::Edge& before = g->edges[k - 1];
        EXPECT_TRUE(before.from < edge.from || (before.from == edge.from && before.to > edge.to))
            << entry;
      }
      from[edge.from] = into[edge.to] = true;
      taken[edge.position] = true;
    }
    EXPECT_EQ(std::count(taken.begin(), taken.end(), false), 0) << entry;
    for (const Token& token : g->tokens)
      EXPECT_EQ(std::count(g->tokens.begin(), g->tokens.end(), token), 1) << entry;
    for (std::size_t v = 0; v < g->nodes; ++v) {
      EXPECT_TRUE(v == 0 || into[v]) << entry << " node " << v;
      EXPECT_TRUE(v + 1 == g->nodes || from[v]) << entry << " node " << v;
    }
  }
  const std::vector<std::vector<Token>> first = testing::pinyinWays(forty, 2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].size(), 40u);  // xian forty times
  EXPECT_EQ(first[1].size(), 41u);  // the last as xi an
}

// Letters that split many ways up to an ending that splits none (a q alone) give no way, and
// soon: each offset is tried once, where the search used to try every split of what came before
// it (minutes for forty of them).
TEST(PinyinTest, ManyWaysToNoSplitEnd) {
  std::string entry;
  for (int k = 0; k < 40; ++k) entry += "xian";
  entry += "q";
  EXPECT_FALSE(pinyinLattice(entry));
}

TEST(PinyinTest, ReadingsOfPolyphonesAndTraditionalForms) {
  const auto has = [](char32_t c, const Syllable& s) {
    const std::vector<Syllable> all = readingsOf(c);
    return std::find(all.begin(), all.end(), s) != all.end();
  };
  EXPECT_TRUE(has(U'行', {"xing", 2}));
  EXPECT_TRUE(has(U'行', {"hang", 2}));
  EXPECT_TRUE(has(U'长', {"chang", 2}));
  EXPECT_TRUE(has(U'长', {"zhang", 3}));
  EXPECT_TRUE(has(U'長', {"chang", 2}));  // traditional forms have their own readings
  EXPECT_TRUE(has(U'乐', {"yue", 4}));
  EXPECT_TRUE(has(U'绿', {"lv", 4}));
  EXPECT_TRUE(has(U'的', {"de", 5}));
  EXPECT_TRUE(readingsOf(U'a').empty());
  EXPECT_TRUE(isSyllable("zhuang"));
  EXPECT_TRUE(isSyllable("lv"));
  EXPECT_FALSE(isSyllable("jv"));
  EXPECT_FALSE(isSyllable("xyz"));
}

TEST(PinyinTest, CharactersOfASyllableAreFolded) {
  const auto holds = [](const Syllable& s, char32_t c) {
    return charactersOf(s).find(c) != std::u32string::npos;
  };
  EXPECT_TRUE(holds({"jing", 4}, U'静'));
  EXPECT_TRUE(holds({"jing", 0}, U'静'));
  EXPECT_FALSE(holds({"jing", 1}, U'静'));  // a wrong tone
  EXPECT_TRUE(holds({"hang", 0}, U'行'));
  EXPECT_TRUE(holds({"xing", 0}, U'行'));
  EXPECT_TRUE(holds({"chang", 2}, U'长'));
  EXPECT_TRUE(holds({"qian", 2}, U'干'));    // 乾 folds to 干, so 干 stands for it
  EXPECT_FALSE(holds({"chang", 2}, U'長'));  // only folded characters: 長 folds to 长
  EXPECT_FALSE(holds({"jing", 4}, U'a'));
  const std::u32string shi = charactersOf({"shi", 0});
  EXPECT_TRUE(std::is_sorted(shi.begin(), shi.end()));
  EXPECT_EQ(std::adjacent_find(shi.begin(), shi.end()), shi.end());
}

}  // namespace
}  // namespace tessivar
