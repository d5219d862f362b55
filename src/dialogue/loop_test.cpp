#include "dialogue/loop.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "anthology/poem_index.h"
#include "fixture.h"

namespace tessivar {
namespace {

const std::string P = "\n【Tessivar】请输入诗名或者部分诗句：\n\n>>> ";
const std::string E = std::string(48, '*') + "\n";
const std::string R = std::string(32, '*') + "\n";
const std::string Q = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> ";

// Five poems of one line each, every body line holding 月.
const std::string kFive =
    "第一卷\n【甲】\n月一\n【乙】\n月二\n【丙】\n月三\n第二卷\n【丁】\n月四\n【戊】\n月五\n";

struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> answers;
  std::string shown;
};

TEST(LoopTest, Dialogue) {
  const Case cases[] = {
      {"only Enter", kFive, {""}, P + E + P},
      {"no hit", kFive, {"日"}, P + E + P},
      {"exactly two hits",
       "第一卷\n【甲】\n月一\n【乙】\n月二\n",
       {"月"},
       P + E + "第一卷\n\n【甲】\n\n月一\n\n" + R + "第一卷\n\n【乙】\n\n月二\n\n" + R + P},
      {"three hits, Enter at the question",
       kFive.substr(0, kFive.find("【丁】")) + "【丁】\n",
       {"月", ""},
       P + E + "第一卷\n\n【甲】\n\n月一\n\n" + R + "第一卷\n\n【乙】\n\n月二\n\n" + R + Q + R +
           "第一卷\n\n【丙】\n\n月三\n\n第二卷\n\n" + R + P},
      {"five hits, declined with text",
       kFive,
       {"月", "n", "月一"},
       P + E + "第一卷\n\n【甲】\n\n月一\n\n" + R + "第一卷\n\n【乙】\n\n月二\n\n" + R + Q + P + E +
           "第一卷\n\n【甲】\n\n月一\n\n" + R + P},
      {"a single space declines",
       kFive,
       {"月", " "},
       P + E + "第一卷\n\n【甲】\n\n月一\n\n" + R + "第一卷\n\n【乙】\n\n月二\n\n" + R + Q + P},
      {"hit in a heading shows it twice",
       "【甲】\n月\n第二卷\n",
       {"二卷"},
       P + E + "第二卷\n\n【甲】\n\n月\n\n第二卷\n\n" + R + P},
      {"hit before the first heading",
       "序言\n第一卷\n",
       {"序"},
       P + E + "\n序言\n\n第一卷\n\n" + R + P},
      {"five-line example",
       "第一卷\n【题】\n床前\n明月\n【后】\n",
       {"明月"},
       P + E + "第一卷\n\n【题】\n\n床前\n\n明月\n\n" + R + P},
      {"several hits in one line make one block",
       "【甲】\n月月\n",
       {"月"},
       P + E + "\n【甲】\n\n月月\n\n" + R + P},
      {"last line without a break", "【甲】\n月", {"月"}, P + E + "\n【甲】\n\n月\n" + R + P},
      {"trailing space is searched for",
       "【甲】\n月 \n月\n",
       {"月 "},
       P + E + "\n【甲】\n\n月 \n\n月\n\n" + R + P},
      {"case and width are kept",
       "Moon\nＭoon\n",
       {"moon", "Ｍ"},
       P + E + P + E + "\nＭoon\n\n" + R + P},
      {"input ends at the question",
       kFive,
       {"月"},
       P + E + "第一卷\n\n【甲】\n\n月一\n\n" + R + "第一卷\n\n【乙】\n\n月二\n\n" + R + Q},
  };
  for (const Case& c : cases) {
    const Texts texts = testing::textsOf(c.text);
    testing::Script script;
    script.answers = c.answers;
    Console console = testing::scripted(script);
    loop(texts, console);
    flush(console);
    EXPECT_EQ(script.shown, c.shown) << c.name;
  }
}

// Under the reader options the dialogue reads the anthology as poems, through its index: the
// headings are those of the stricter rule, -p takes each poem from the index, -t lists titles.
TEST(LoopTest, ReaderOptions) {
  // A verse that begins with 第 is no heading; 【丙】 has no heading above it.
  const std::string kVerse =
      "【丙】\n月丙\n第一卷\n【甲\t子】\n第一林亭，月甲\n月又\n第二卷\n【乙】\n月乙\n";
  std::string many = "第一卷\n";
  std::string listed;
  for (int n = 0; n < 21; ++n) {
    many += "【" + std::to_string(n) + "】\n月\n";
    listed += "【" + std::to_string(n) + "】\t第一卷\n";
  }
  const std::size_t page = listed.find("【20】");
  const struct {
    const char* name;
    std::string text;
    bool poems, titles;
    std::vector<std::string> answers;
    std::string shown;
  } cases[] = {
      {"-p: each poem once, the heading by the stricter rule",
       kVerse,
       true,
       false,
       {"月"},
       P + E + "\n【丙】\n\n月丙\n\n" + R + "第一卷\n\n【甲\t子】\n\n第一林亭，月甲\n\n月又\n\n" +
           R + Q},
      {"-p: a hit in a verse that begins with 第",
       kVerse,
       true,
       false,
       {"林亭"},
       P + E + "第一卷\n\n【甲\t子】\n\n第一林亭，月甲\n\n月又\n\n" + R +
           "共找到 1 处，在 1 首诗中。\n" + P},
      {"-t: tabs as spaces, nothing after the tab without a heading, each poem once",
       kVerse,
       false,
       true,
       {"月"},
       P + E + "【丙】\t\n【甲 子】\t第一卷\n【乙】\t第二卷\n" + P},
      {"-t: twenty lines, then the question",
       many,
       false,
       true,
       {"月", ""},
       P + E + listed.substr(0, page) + Q + listed.substr(page) + P},
      {"-t: nothing found says so",
       kVerse,
       false,
       true,
       {"日"},
       P + E +
           "没有找到“日”。\n可以试试 -l（宽松查找：繁简、标点、全角半角都不管）或 "
           "-Z（模糊查找）。\n" +
           P},
  };
  for (const auto& c : cases) {
    const Texts texts = testing::textsOf(c.text);
    const std::optional<PoemIndex> poems = indexPoems(texts);
    ASSERT_TRUE(poems) << c.name;
    testing::Script script;
    script.answers = c.answers;
    Console console = testing::scripted(script);
    Showing showing;
    showing.search.poems = &*poems;
    showing.wholePoems = c.poems;
    showing.titles = c.titles;
    loop(texts, console, showing);
    flush(console);
    EXPECT_EQ(script.shown, c.shown) << c.name;
  }
}

// The file's bytes change while a hit block is being written (an editor saves while output
// waits on a slow reader): its line breaks are overwritten after the excerpt was worked out.
// The block still ends, within the excerpt and the text, and the dialogue goes on.
TEST(LoopTest, BytesChangedWhileABlockIsWritten) {
  Texts texts = testing::textsOf("【甲】\n月一\n月二\n月三\n【乙】\n");
  testing::Script script;
  script.answers = {"月一"};
  Console console = testing::scripted(script);
  const auto write = console.text.toUtf8;
  bool changed = false;
  console.text.toUtf8 = [&](std::string_view text, std::string& out) {
    write(text, out);
    if (!changed) {  // after the block's first line, every break becomes a space
      changed = true;
      for (char* p = texts.file.data; p < texts.file.data + texts.file.size; ++p)
        if (*p == '\n') *p = ' ';
    }
    if (out.size() > 1 << 20) throw std::runtime_error("the block does not end");
  };
  loop(texts, console);
  flush(console);
  EXPECT_TRUE(script.shown.starts_with(P + E + "\n【甲】\n\n")) << script.shown;
  EXPECT_TRUE(script.shown.ends_with(R + P)) << script.shown;
}

}  // namespace
}  // namespace tessivar
