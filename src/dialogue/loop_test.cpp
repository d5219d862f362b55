#include "dialogue/loop.h"

#include <gtest/gtest.h>

#include <stdexcept>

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
