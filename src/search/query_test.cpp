#include "search/query.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivar {
namespace {

Term word(const char* text) { return {text, Field::kAny, false}; }
Term no(const char* text) { return {text, Field::kAny, true}; }
Term author(const char* text, bool negated = false) { return {text, Field::kAuthor, negated}; }
Term title(const char* text) { return {text, Field::kTitle, false}; }

TEST(QueryTest, Parse) {
  const struct {
    const char* entry;
    std::vector<Term> terms;
  } cases[] = {
      // Words and what separates them.
      {"明月", {word("明月")}},
      {"明月 故乡", {word("明月"), word("故乡")}},
      {"明月\t故乡", {word("明月"), word("故乡")}},
      {"明月\u3000故乡", {word("明月"), word("故乡")}},
      {"  明月 \u3000\t 故乡  ", {word("明月"), word("故乡")}},
      {"明月，故乡", {word("明月，故乡")}},  // punctuation separates nothing
      // NOT words, half and full width; a lone minus is a word.
      {"明月 -故乡", {word("明月"), no("故乡")}},
      {"明月 －故乡", {word("明月"), no("故乡")}},
      {"- 明月", {word("-"), word("明月")}},
      {"－", {word("－")}},
      {"--x", {no("-x")}},
      {"明月-故乡", {word("明月-故乡")}},  // only at a word's start
      // Fields, with either colon, negated too; a field with nothing after it takes the next word,
      // and is dropped at the end.
      {"作者:李白", {author("李白")}},
      {"作者：李白", {author("李白")}},
      {"题:夜 作者：李白", {title("夜"), author("李白")}},
      {"题：静夜思", {title("静夜思")}},
      {"-作者:杜甫 明月", {author("杜甫", true), word("明月")}},
      {"作者: 李白", {author("李白")}},
      {"-作者：\u3000杜甫 明月", {author("杜甫", true), word("明月")}},
      {"作者: li bai 明月", {author("li bai"), word("明月")}},
      {"作者：", {}},
      {"-题:", {}},
      {"作者", {word("作者")}},
      {"作者;李白", {word("作者;李白")}},
      {"诗题:夜", {word("诗题:夜")}},
      // Pinyin typed apart is one word; anything else between letters ends it.
      {"jing ye si", {word("jing ye si")}},
      {"chuang qian ming yue guang", {word("chuang qian ming yue guang")}},
      {"li bai 明月", {word("li bai"), word("明月")}},
      {"明月 li bai", {word("明月"), word("li bai")}},
      {"xi'an Chang An", {word("xi'an Chang An")}},
      {"jìng yè sī", {word("jìng yè sī")}},
      {"jing4 ye4 si1 明月", {word("jing4 ye4 si1"), word("明月")}},
      {"ＬＩ ｂａｉ", {word("ＬＩ ｂａｉ")}},
      {"li 12", {word("li"), word("12")}},
      {"li -bai du", {word("li"), no("bai du")}},
      {"-li bai 明月", {no("li bai"), word("明月")}},
      {"li 作者:bai du", {word("li"), author("bai du")}},
      {"作者:李白 du fu", {author("李白"), word("du fu")}},
      {"li 明 bai", {word("li"), word("明"), word("bai")}},
      // Empty and odd entries.
      {"", {}},
      {"   \t\u3000", {}},
      {"\u3000-\u3000", {word("-")}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseQuery(c.entry).terms, c.terms) << c.entry;
}

}  // namespace
}  // namespace tessivar
