#include "browse/results.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

// Poems (by index): 0 the preamble, 1 第一卷 (untitled), 2 【静夜思】, 3 【明月】, 4 【明月夜】,
// 5 【月下独酌】, 6 第二卷, 7 【夜思】, 8 【秋夕】. 明月 is a whole title (3), a title's start
// (4), in bodies of titled poems and of untitled ones; 静夜诗 is near 静夜思 and 夜思; 月夜 stands
// in a title and across a line break.
constexpr const char* kAnthology =
    "明月序\r\n"
    "第一卷　五言\r\n"
    "明月几时有\r\n"
    "【静夜思】李白\r\n"
    "床前明月光，疑是地上霜。\r\n"
    "举头望明月，低头思故乡。\r\n"
    "【明月】无名氏\r\n"
    "明月照高楼，流光正徘徊。\r\n"
    "【明月夜】张九龄\r\n"
    "海上生明月，天涯共此时。\r\n"
    "【月下独酌】李白\r\n"
    "举杯邀明月，对影成三人。\r\n"
    "夜静思故乡，月\r\n"
    "夜思明月。\r\n"
    "第二卷　七言\r\n"
    "【夜思】佚名\r\n"
    "静夜诗成明月下。\r\n"
    "【秋夕】杜牧\r\n"
    "银烛秋光冷画屏。\r\n";

// What `tessivar -t -q ENTRY` lists, from the dialogue's own source: each titled poem once, at its
// first hit, with the hits in it.
std::vector<Listed> titlesListOf(const Texts& texts, const Rarity& rarity, const PoemIndex& poems,
                                 const std::string& entry, const Search& search) {
  std::vector<Listed> listed;
  std::vector<std::size_t> placeOf(poems.count(), 0);  // in listed, plus one
  Source source = sourceFor(texts, rarity, entry, search);
  while (const std::optional<Hit> hit = source.next()) {
    const std::size_t poem = poems.poemAt(hit->line.start);
    if (!poems.titled(poem)) continue;
    if (placeOf[poem] == 0) {
      listed.push_back({static_cast<std::uint32_t>(poem), 0});
      placeOf[poem] = listed.size();
    }
    ++listed[placeOf[poem] - 1].hits;
  }
  return listed;
}

struct Mode {
  const char* name;
  bool loose, fuzzy;
};
constexpr Mode kModes[] = {{"exact", false, false}, {"loose", true, false}, {"fuzzy", true, true}};

class ResultsTest : public ::testing::Test {
 protected:
  ResultsTest() : texts_(testing::textsOf(kAnthology)), rarity_(rarityOf(texts_.all())) {
    poems_ = *indexPoems(texts_);
  }

  Search searchIn(const Mode& mode) const {
    Search search;
    search.loose = mode.loose;
    search.fuzzy = mode.fuzzy;
    search.poems = &poems_;
    return search;
  }

  std::vector<Listed> titlesList(const std::string& entry, const Search& search) const {
    return titlesListOf(texts_, rarity_, poems_, entry, search);
  }

  // The results of look() number `number`, once done (or whatever there is after a minute).
  static std::shared_ptr<const Results> doneWith(const Searcher& searcher, std::uint64_t number) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
      std::shared_ptr<const Results> results = searcher.results();
      if (results->entry == number && results->done) return results;
      EXPECT_LE(results->entry, number);
      if (std::chrono::steady_clock::now() > giveUp) {
        ADD_FAILURE() << "look() " << number << " never done";
        return results;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  Texts texts_;
  Rarity rarity_;
  PoemIndex poems_;
};

TEST_F(ResultsTest, ListedAsTheTitlesListIs) {
  // Title hits first, whole titles before title starts; poems of several hits once; untitled
  // poems never; several words and NOT words as whole poems in file order.
  const char* const entries[] = {"明月",    "月夜", "静夜思",    "静夜诗",     "夜思",
                                 "思故乡",  "李白", "明月 故乡", "明月 -李白", "作者:李白",
                                 "mingyue", "月",   "画屏冷",    "没有这句"};
  Searcher searcher(texts_, rarity_, poems_, {});
  for (const Mode& mode : kModes)
    for (const char* entry : entries) {
      const Search search = searchIn(mode);
      const std::shared_ptr<const Results> results =
          doneWith(searcher, searcher.look(entry, search));
      EXPECT_EQ(results->asks, asks(entry, search)) << mode.name << ": " << entry;
      EXPECT_EQ(results->poems, titlesList(entry, search)) << mode.name << ": " << entry;
    }
  // One of them by hand: 【明月】's whole title, 【明月夜】's start, then the bodies in file order,
  // two hits in 月下独酌 (its last line's 明月 too); the preamble and 第一卷's poem are not listed.
  const std::vector<Listed> expected = {{3, 2}, {4, 2}, {2, 2}, {5, 2}, {7, 1}};
  EXPECT_EQ(doneWith(searcher, searcher.look("明月", searchIn(kModes[0])))->poems, expected);
  // Fuzzy: 【静夜思】, its whole title, then the verse 静夜诗 of 【夜思】, a slip away.
  const std::vector<Listed> fuzzy = {{2, 1}, {7, 1}};
  EXPECT_EQ(doneWith(searcher, searcher.look("静夜思", searchIn(kModes[2])))->poems, fuzzy);
}

// Under fuzzy search a poem's later hit may be nearer than its first, after the list has been
// published with the first: the final order is still the titles list's.
TEST_F(ResultsTest, NearerHitsFoundLater) {
  // Poems of a slip (静夜诗) and then the verse as typed, of the verse alone, of the slip alone,
  // one after the other: the 64th poem found, which fills the first list published, is of the
  // first kind, and ranks sooner than the poems of a slip alone once its second hit comes.
  std::string text = "第一卷\r\n";
  for (int k = 0; k < 400; ++k)
    text += "【诗" + std::to_string(k) + "】\r\n" + (k % 3 != 1 ? "静夜诗\r\n" : "") +
            (k % 3 != 2 ? "春眠不觉晓，静夜思\r\n" : "");
  const Texts texts = testing::textsOf(text);
  const PoemIndex poems = *indexPoems(texts);
  const Rarity rarity = rarityOf(texts.all());
  Searcher searcher(texts, rarity, poems, {});
  Search search;
  search.loose = search.fuzzy = true;
  search.poems = &poems;
  const std::vector<Listed> expected = titlesListOf(texts, rarity, poems, "静夜思", search);
  ASSERT_EQ(expected.size(), 400u);
  EXPECT_EQ(expected[0], (Listed{1, 2}));
  EXPECT_EQ(expected.back(), (Listed{399, 1}));
  EXPECT_EQ(doneWith(searcher, searcher.look("静夜思", search))->poems, expected);
}

// A match that runs on from a title into its author ranks the poem as the titles list does: by
// the match within the title alone. Poems: 0 第一卷, 1 【饯远】沈某, 2 【饯远沈】李白, 3
// 【又饯远沈】.
TEST_F(ResultsTest, RankedByTheMatchWithinTheTitle) {
  const Texts texts = testing::textsOf(
      "第一卷\r\n【饯远】沈某\r\n春风。\r\n【饯远沈】李白\r\n秋月。\r\n"
      "【又饯远沈】某\r\n饯远沈之歌。\r\n");
  const PoemIndex poems = *indexPoems(texts);
  const Rarity rarity = rarityOf(texts.all());
  Searcher searcher(texts, rarity, poems, {});
  const struct {
    const char* name;
    bool fuzzy;
    std::optional<unsigned> differences;
    const char* entry;
    std::vector<Listed> listed;
  } cases[] = {
      {"loose", false, std::nullopt, "饯远沈", {{2, 1}, {3, 2}, {1, 1}}},
      {"initials", false, std::nullopt, "jys", {{2, 1}, {3, 2}, {1, 1}}},
      {"fuzzy", true, std::nullopt, "饯远沈", {{2, 1}, {3, 2}, {1, 1}}},
      // Within one difference 饯远 is a whole title, after the one that is the entry.
      {"fuzzy, one difference", true, 1, "饯远沈", {{2, 1}, {1, 1}, {3, 2}}},
  };
  for (const auto& c : cases) {
    Search search;
    search.loose = true;
    search.fuzzy = c.fuzzy;
    search.differences = c.differences;
    search.poems = &poems;
    const std::vector<Listed> listed = titlesListOf(texts, rarity, poems, c.entry, search);
    EXPECT_EQ(listed, c.listed) << c.name;
    EXPECT_EQ(doneWith(searcher, searcher.look(c.entry, search))->poems, listed) << c.name;
  }
}

TEST_F(ResultsTest, EntriesThatAskNothing) {
  Searcher searcher(texts_, rarity_, poems_, {});
  const std::vector<Listed> everyTitled = {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {7, 0}, {8, 0}};
  for (const Mode& mode : kModes) {
    for (const char* entry : {"", " ", "-"}) {
      const auto results = doneWith(searcher, searcher.look(entry, searchIn(mode)));
      if (asks(entry, searchIn(mode)) != Asks::kNothing) continue;  // "-" as typed is a word
      EXPECT_EQ(results->asks, Asks::kNothing) << mode.name << ": '" << entry << "'";
      EXPECT_EQ(results->poems, everyTitled) << mode.name << ": '" << entry << "'";
    }
    const auto results = doneWith(searcher, searcher.look("-明月 -故乡", searchIn(mode)));
    EXPECT_EQ(results->asks, Asks::kNoWord) << mode.name;
    EXPECT_TRUE(results->poems.empty()) << mode.name;
  }
}

// The reader types and erases while the screen reads the results on a thread of its own: every
// look() but the last is abandoned, most while they run; what the screen reads is always whole,
// and the last entry's results come as they would alone. (Run under ThreadSanitizer too.)
TEST_F(ResultsTest, LooksInARowWhileResultsAreRead) {
  // An anthology large enough that a search runs while the next entry comes: 3,000 poems.
  std::string text = "第一卷\r\n";
  for (int k = 0; k < 3000; ++k)
    text += "【明月" + std::to_string(k) + "】李白\r\n床前明月光，疑是地上霜。\r\n举头望明月，" +
            (k % 7 == 0 ? "低头思故乡。" : "低头思故人。") + "\r\n";
  const Texts texts = testing::textsOf(text);
  const PoemIndex poems = *indexPoems(texts);
  const Rarity rarity = rarityOf(texts.all());
  std::atomic<int> changes{0};
  Searcher searcher(texts, rarity, poems, [&] { ++changes; });
  std::atomic<bool> typing{true};
  std::thread screen([&] {
    std::uint64_t seen = 0;
    while (typing.load()) {
      const std::shared_ptr<const Results> results = searcher.results();
      EXPECT_GE(results->entry, seen);
      seen = results->entry;
      for (const Listed& listed : results->poems) ASSERT_LT(listed.poem, poems.count());
    }
  });
  const char* const typed[] = {"m",         "mi",         "min",  "ming", "明",
                               "明月",      "明月光",     "明月", "故乡", "思故乡",
                               "明月 故乡", "明月 -故人", "",     "故乡"};
  std::uint64_t last = 0;
  for (int round = 0; round < 20; ++round)
    for (const Mode& mode : kModes)
      for (const char* entry : typed) {
        Search search;
        search.loose = mode.loose;
        search.fuzzy = mode.fuzzy;
        const std::uint64_t number = searcher.look(entry, search);
        EXPECT_GT(number, last);
        last = number;
      }
  Search loose;
  loose.loose = true;
  loose.poems = &poems;
  const std::uint64_t final = searcher.look("思故鄉", loose);
  const std::shared_ptr<const Results> results = doneWith(searcher, final);
  typing = false;
  screen.join();
  EXPECT_GT(changes.load(), 0);
  EXPECT_EQ(results->asks, Asks::kLines);
  ASSERT_EQ(results->poems.size(), 429u);  // k = 0, 7, ..., 2996
  for (std::size_t i = 0; i < results->poems.size(); ++i)
    EXPECT_EQ(results->poems[i], (Listed{static_cast<std::uint32_t>(1 + 7 * i), 1})) << i;
}

// A searcher whose search is under way stops it when it goes, and a new entry abandons an old
// one, whatever the matcher was doing.
TEST_F(ResultsTest, GoesWhileSearching) {
  std::string text;
  for (int k = 0; k < 20000; ++k) text += "【诗】\r\n月明松间照，清泉石上流。\r\n";
  const Texts texts = testing::textsOf(text);
  const PoemIndex poems = *indexPoems(texts);
  const Rarity rarity = rarityOf(texts.all());
  for (const Mode& mode : kModes) {
    Search search;
    search.loose = mode.loose;
    search.fuzzy = mode.fuzzy;
    Searcher searcher(texts, rarity, poems, {});
    searcher.look("石上流清泉", search);
    searcher.look("松间月明照", search);
  }
}

// A search that runs out of memory (a pasted line of 100,000 words) throws std::bad_alloc from
// results(), on the thread that reads them, which gives the terminal back and ends the program
// with a message; thrown on the search's own thread, it ended the program by std::terminate().
// The child's address space is bounded to 64 MiB more than it holds once the search's thread
// runs.
#ifndef TESSIVAR_SANITIZED
TEST_F(ResultsTest, RunningOutOfMemoryIsThrownToTheReader) {
  std::string entry;
  for (char32_t k = 0; k < 100000; ++k)
    entry += utf8Of(0x4E00 + k % 300) + utf8Of(0x5000 + k / 300) + " ";
  const auto run = [&] {
    Searcher searcher(texts_, rarity_, poems_, {});
    testing::boundAddressSpace(std::size_t{64} << 20);
    const std::uint64_t asked = searcher.look(entry, searchIn(kModes[1]));
    for (;;) {
      try {
        // A search that ends within the bound fails the test rather than hanging it.
        const std::shared_ptr<const Results> results = searcher.results();
        if (results->entry == asked && results->done) std::_Exit(1);
      } catch (const std::bad_alloc&) {
        std::_Exit(0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace tessivar
