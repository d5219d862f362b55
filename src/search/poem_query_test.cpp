#include "search/poem_query.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixture.h"
#include "search/source.h"

namespace tessivar {

// A grade by its name in a failure's message (found by argument-dependent lookup).
void PrintTo(TitleHit grade, std::ostream* out) {
  constexpr const char* kNames[] = {"whole title", "title start", "in title", "none"};
  *out << kNames[static_cast<unsigned>(grade)];
}

namespace {

// A hit as its line's number and the stored text of each span, in UTF-8.
struct Seen {
  std::size_t line;
  std::vector<std::string> marked;
  bool operator==(const Seen&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    out << seen.line;
    for (const std::string& text : seen.marked) out << ' ' << text;
    return out;
  }
};

std::string shown(const Texts& texts, const Span& span) {
  return *testing::fromCharset("GBK", texts.all().substr(span.start, span.end - span.start));
}

std::vector<Seen> hitsOf(const Texts& texts, Source&& source) {
  std::vector<Seen> seen;
  while (const std::optional<Hit> hit = source.next()) {
    Seen one{testing::numberOf(texts, hit->line), {}};
    for (const Span& span : hit->spans) one.marked.push_back(shown(texts, span));
    seen.push_back(std::move(one));
  }
  return seen;
}

// Lines: 0 preamble, 1 heading, 2 title, 3-4 body, 5 title, 6-7 body, 8 title, 9 body.
constexpr const char* kPoems =
    "明月故乡序\r\n"
    "第一卷\r\n"
    "【静夜思】李白\r\n"
    "床前明月光，疑是地上霜。\r\n"
    "举头望明月，低头思故乡。\r\n"
    "【梦李白】杜甫\r\n"
    "死别已吞声，生别常恻恻。\r\n"
    "明月照故人，江南瘴疠地。\r\n"
    "【寄远】齐己　牟儒\r\n"
    "明月几时有，月明满故园。\r\n";

// A search in one mode, under the reader options when given the poems.
Search searchOf(const PoemIndex* poems, bool loose = false, bool fuzzy = false,
                std::optional<unsigned> differences = std::nullopt) {
  Search search;
  search.loose = loose;
  search.fuzzy = fuzzy;
  search.differences = differences;
  search.poems = poems;
  return search;
}

struct Mode {
  const char* name;
  Search search;
};

TEST(PoemQueryTest, PoemsThatHoldEveryWord) {
  const Texts texts = testing::textsOf(kPoems);
  const std::optional<PoemIndex> poems = indexPoems(texts);
  ASSERT_TRUE(poems);
  const Rarity rarity = rarityOf(texts.all());
  const struct {
    const char* entry;
    std::vector<Seen> hits;
  } cases[] = {
      // Both words in one poem; the preamble is a poem without a title, and counts.
      {"明月 故乡", {{0, {"明月", "故乡"}}, {3, {"明月"}}, {4, {"明月", "故乡"}}}},
      // Words split between two poems: neither qualifies alone.
      {"吞声 几时", {}},
      {"故乡 霜", {{3, {"霜"}}, {4, {"故乡"}}}},
      // A word in the title line counts, and is marked there.
      {"李白 明月", {{2, {"李白"}}, {3, {"明月"}}, {4, {"明月"}}, {5, {"李白"}}, {7, {"明月"}}}},
      // NOT terms leave a poem out.
      {"明月 -故乡", {{7, {"明月"}}, {9, {"明月"}}}},
      {"明月 -故 -几时", {}},
      {"明月 -杜甫", {{0, {"明月"}}, {3, {"明月"}}, {4, {"明月"}}, {9, {"明月"}}}},
      // Fields: the author part only, so 【梦李白】杜甫 is no poem of 李白's; a loose substring,
      // so 齐己 finds 齐己　牟儒.
      {"作者:李白", {{2, {"李白"}}}},
      {"作者:齐己", {{8, {"齐己"}}}},
      {"作者：牟儒", {{8, {"牟儒"}}}},
      {"题:李白", {{5, {"李白"}}}},
      {"题:夜 明月", {{2, {"夜"}}, {3, {"明月"}}, {4, {"明月"}}}},
      {"-作者:杜甫 明月 故",
       {{0, {"明月", "故"}}, {3, {"明月"}}, {4, {"明月", "故"}}, {9, {"明月", "故"}}}},
      // A field is in a title line only: never in a poem without a title.
      {"作者:序 明月", {}},
      {"作者:静夜思", {}},
      {"作者:李😀", {}},                 // a character that GBK can't spell
      {"作者:libai", {{2, {"李白"}}}},  // loose, so in pinyin too
      // A field's text in verses alone is no match.
      {"作者:月", {}},
      {"题:寄远 月明", {{8, {"寄远"}}, {9, {"月明"}}}},
      // Marks of several words join where they overlap.
      {"明月光 月光", {{3, {"明月光"}}}},
  };
  const Mode modes[] = {{"exact", searchOf(&*poems)},
                        {"loose", searchOf(&*poems, true)},
                        {"fuzzy, no difference", searchOf(&*poems, false, true, 0)}};
  for (const Mode& mode : modes)
    for (const auto& c : cases) {
      ASSERT_EQ(asks(c.entry, mode.search), Asks::kPoems) << c.entry;
      EXPECT_EQ(hitsOf(texts, sourceFor(texts, rarity, c.entry, mode.search)), c.hits)
          << mode.name << ": " << c.entry;
    }
  // As typed (no loose or fuzzy search), punctuation is a word too.
  EXPECT_EQ(hitsOf(texts, sourceFor(texts, rarity, "， 霜", modes[0].search)),
            (std::vector<Seen>{{3, {"，", "霜"}}, {4, {"，"}}}));
}

TEST(PoemQueryTest, Asks) {
  const Texts texts = testing::textsOf(kPoems);
  const std::optional<PoemIndex> poems = indexPoems(texts);
  const Search exact = searchOf(&*poems), loose = searchOf(&*poems, true);
  const Search literal = searchOf(nullptr, true);
  const struct {
    const char* entry;
    const Search& search;
    Asks asks;
  } cases[] = {
      {"", loose, Asks::kNothing},
      {" \u3000", loose, Asks::kNothing},
      {"，。 ！", loose, Asks::kNothing},
      {"，。 ！", exact, Asks::kPoems},  // as typed, punctuation is looked for
      // Fields are loose whatever the mode: a value that folds to nothing is none.
      {"作者：，", loose, Asks::kNoValue},
      {"作者：，", exact, Asks::kNoValue},
      {"明月 题:\"　\"", exact, Asks::kNoValue},
      {"-明月", loose, Asks::kNoWord},
      {"-明月 -作者:李白", exact, Asks::kNoWord},
      {"明月", loose, Asks::kLines},
      {"明月 ，", loose, Asks::kLines},
      {"jing ye si", loose, Asks::kLines},
      {"明月 故乡", loose, Asks::kPoems},
      {"明月 -故乡", loose, Asks::kPoems},
      {"作者:李白", loose, Asks::kPoems},
      {"li bai 明月", loose, Asks::kPoems},
      // A NOT term of letters takes the letters after it; quoted, it takes none.
      {"-du fu li bai", loose, Asks::kNoWord},
      {"-\"du fu\" li bai", loose, Asks::kPoems},
      {"-“杜甫” li bai", exact, Asks::kPoems},
      {"\"明月 光\"", exact, Asks::kLines},
      {"\"，\"", loose, Asks::kNothing},
      // A field that takes no word asks for nothing, whatever else the entry holds.
      {"作者:", loose, Asks::kNoValue},
      {"明月 题:", exact, Asks::kNoValue},
      {"题: -静夜思", loose, Asks::kNoValue},
      {"题: -静夜思 明月", loose, Asks::kNoValue},
      {"题： 作者：李白", loose, Asks::kNoValue},
      {"作者:\"\" 明月", loose, Asks::kNoValue},
      {"题: \"-静夜思\"", loose, Asks::kPoems},
      // Without the reader options an entry is taken as typed.
      {"明月 故乡", literal, Asks::kLines},
      {"-明月", literal, Asks::kLines},
      {"作者:", literal, Asks::kLines},
      {"，", literal, Asks::kNothing},
  };
  for (const auto& c : cases) EXPECT_EQ(asks(c.entry, c.search), c.asks) << c.entry;
}

// A query of one word: its hit lines, those in a title first: the whole title, then titles that
// start with it, then the other title hits, then the rest, in file order or, under -Z, by cost.
TEST(PoemQueryTest, TitleHitsFirst) {
  const Texts texts = testing::textsOf(
      "静夜思之序\r\n"
      "【秋夜】王维\r\n"
      "静夜四无邻，荒居旧业贫。\r\n"
      "【静夜思二首】某\r\n"
      "静夜思君\r\n"
      "【静夜思】李白\r\n"
      "床前明月光\r\n"
      "【又静夜思】静夜思\r\n"
      "【靜夜思】李白\r\n");
  const std::optional<PoemIndex> poems = indexPoems(texts);
  ASSERT_TRUE(poems);
  const Rarity rarity = rarityOf(texts.all());
  const struct {
    const char* name;
    Search search;
    const char* entry;
    std::vector<Seen> hits;
  } cases[] = {
      {"exact",
       searchOf(&*poems),
       "静夜思",
       {{5, {"静夜思"}}, {3, {"静夜思"}}, {7, {"静夜思"}}, {0, {"静夜思"}}, {4, {"静夜思"}}}},
      {"loose, traditional in a title",
       searchOf(&*poems, true),
       "静夜思",
       {{5, {"静夜思"}},
        {8, {"靜夜思"}},
        {3, {"静夜思"}},
        {7, {"静夜思"}},
        {0, {"静夜思"}},
        {4, {"静夜思"}}}},
      {"loose, pinyin",
       searchOf(&*poems, true),
       "jingyesi",  // 静夜四 reads so too
       {{5, {"静夜思"}},
        {8, {"靜夜思"}},
        {3, {"静夜思"}},
        {7, {"静夜思"}},
        {0, {"静夜思"}},
        {2, {"静夜四"}},
        {4, {"静夜思"}}}},
      // Cost first within each group: 静夜四 costs a slip (四 for 思), after every title hit.
      {"fuzzy",
       searchOf(&*poems, false, true, 1),
       "静夜思",
       {{5, {"静夜思"}},
        {8, {"靜夜思"}},
        {3, {"静夜思"}},
        {7, {"静夜思"}},
        {0, {"静夜思"}},
        {4, {"静夜思"}},
        {2, {"静夜四"}}}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(asks(c.entry, c.search), Asks::kLines) << c.name;
    EXPECT_EQ(hitsOf(texts, sourceFor(texts, rarity, c.entry, c.search)), c.hits) << c.name;
  }
}

// A hit in a title line is ranked by the entry's match within the title alone (between 【 and
// 】): a match that runs on into the author, 饯远】沈 in 【饯远】沈某 for 饯远沈, is no title hit
// unless the title's 饯远 is near enough by itself (within one whole difference); the title
// that is the entry comes first.
TEST(PoemQueryTest, TitleHitsMeasuredWithinTheTitle) {
  // Lines: 0 heading, 1 title, 2 body, 3 title, 4 body, 5 title, 6 body, 7 title, 8 body.
  const Texts texts = testing::textsOf(
      "第一卷\r\n"
      "【饯远】沈某\r\n"
      "明月在此。\r\n"
      "【饯远沈】李白\r\n"
      "秋月。\r\n"
      "【又饯远沈】某\r\n"
      "饯远沈之歌。\r\n"
      "【明月】丁\r\n"
      "春风。\r\n");
  const std::optional<PoemIndex> poems = indexPoems(texts);
  ASSERT_TRUE(poems);
  const Rarity rarity = rarityOf(texts.all());
  const Search loose = searchOf(&*poems, true), fuzzy = searchOf(&*poems, true, true);
  const Search oneDifference = searchOf(&*poems, true, true, 1);
  using enum TitleHit;
  // Each hit line, in order, with its grade.
  using Ranked = std::vector<std::pair<std::size_t, TitleHit>>;
  const Ranked intoTheAuthorLast = {{3, kWholeTitle}, {5, kInTitle}, {1, kNone}, {6, kNone}};
  const struct {
    const char* name;
    Search search;
    const char* entry;
    Ranked hits;
    std::vector<Seen> marked = {};  // when given, what each hit marks, in the same order
  } cases[] = {
      {"exact, the mark in the entry", searchOf(&*poems), "远】沈", {{1, kNone}}},
      {"exact", searchOf(&*poems), "饯远沈", {{3, kWholeTitle}, {5, kInTitle}, {6, kNone}}},
      {"loose", loose, "饯远沈", intoTheAuthorLast},
      {"loose, the mark in the entry", loose, "饯远】沈", intoTheAuthorLast},
      {"pinyin", loose, "jian yuan shen", intoTheAuthorLast},
      {"initials", loose, "jys", intoTheAuthorLast},
      // 饯远 is a whole difference from 饯远沈: more than the slip allowed by default.
      {"fuzzy", fuzzy, "饯远沈", intoTheAuthorLast},
      {"fuzzy, initials", fuzzy, "jys", intoTheAuthorLast},
      // Within one difference 【饯远】 is a whole title, after the one that is the entry as typed.
      {"fuzzy, one difference",
       oneDifference,
       "饯远沈",
       {{3, kWholeTitle}, {1, kWholeTitle}, {5, kInTitle}, {6, kNone}}},
      // 明月 of 【明月】丁 is one difference from 明月夜 by itself: a title hit before the verse.
      {"fuzzy, the title near enough alone",
       oneDifference,
       "明月夜",
       {{7, kWholeTitle}, {2, kNone}}},
      // The same as typed, not folded: the mark runs on into the author as the match does.
      {"fuzzy, as typed, the title near enough alone",
       searchOf(&*poems, false, true, 1),
       "明月夜",
       {{7, kWholeTitle}, {2, kNone}},
       {{7, {"明月】丁"}}, {2, {"明月在"}}}},
      {"loose, a title's start", loose, "又饯", {{5, kTitleStart}}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(asks(c.entry, c.search), Asks::kLines) << c.name;
    Source source = sourceFor(texts, rarity, c.entry, c.search);
    Ranked ranked;
    std::vector<Seen> marked;
    while (const std::optional<Hit> hit = source.next()) {
      ranked.emplace_back(testing::numberOf(texts, hit->line),
                          titleRank(texts, *poems, source.matcher(), *hit).grade);
      marked.push_back({ranked.back().first, {}});
      for (const Span& span : hit->spans) marked.back().marked.push_back(shown(texts, span));
    }
    EXPECT_EQ(ranked, c.hits) << c.name;
    if (!c.marked.empty()) {
      EXPECT_EQ(marked, c.marked) << c.name;
    }
  }
}

// Quoted words: a NOT term and a field that take none of the pinyin after them, and a phrase
// with a space, which exact search looks for as typed and loose and fuzzy search, which pass over
// spaces, find with or without it.
TEST(PoemQueryTest, QuotedWords) {
  const Texts texts = testing::textsOf(
      "第一卷\r\n"
      "【静夜思】李白\r\n"
      "床前明月 光\r\n"
      "【月夜】杜甫\r\n"
      "明月光\r\n"
      "【春望】杜甫\r\n"
      "明月 光\r\n");
  const std::optional<PoemIndex> poems = indexPoems(texts);
  ASSERT_TRUE(poems);
  const Rarity rarity = rarityOf(texts.all());
  const Search exact = searchOf(&*poems), loose = searchOf(&*poems, true),
               fuzzy = searchOf(&*poems, false, true, 0);
  const struct {
    const char* entry;
    const Search& search;
    std::vector<Seen> hits;
  } cases[] = {
      {"\"明月 光\"", exact, {{2, {"明月 光"}}, {6, {"明月 光"}}}},
      {"“明月 光”", loose, {{2, {"明月 光"}}, {4, {"明月光"}}, {6, {"明月 光"}}}},
      {"＂明月 光＂", fuzzy, {{2, {"明月 光"}}, {4, {"明月光"}}, {6, {"明月 光"}}}},
      {"\"ming yue guang\"", loose, {{2, {"明月 光"}}, {4, {"明月光"}}, {6, {"明月 光"}}}},
      {"li bai -du fu", loose, {{1, {"李白"}}}},
      {"-\"du fu\" li bai", loose, {{1, {"李白"}}}},
      {"-“杜甫” 明月", exact, {{2, {"明月"}}}},
      {"作者:\"du fu\" chun", loose, {{5, {"春", "杜甫"}}}},
      {"-作者:“du fu” ming yue", loose, {{2, {"明月"}}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hitsOf(texts, sourceFor(texts, rarity, c.entry, c.search)), c.hits) << c.entry;
}

}  // namespace
}  // namespace tessivar
