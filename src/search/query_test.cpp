#include "search/query.h"

#include <gtest/gtest.h>

#include <optional>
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
      // Quotation marks make one word of what they hold, spaces and all, read as typed; it is
      // never joined to the letters around it. A mark without its closing one, or inside a word,
      // is a character; 「」 are characters.
      {"\"明月 光\"", {word("明月 光")}},
      {"＂明月 光＂", {word("明月 光")}},
      {"“明月\u3000光\t” 故乡", {word("明月\u3000光\t"), word("故乡")}},
      {"-\"du fu\" li bai", {no("du fu"), word("li bai")}},
      {"-“杜甫” 明月", {no("杜甫"), word("明月")}},
      {"－＂du fu＂", {no("du fu")}},
      {"作者:\"li bai\" du fu", {author("li bai"), word("du fu")}},
      {"作者: \"li bai\" du fu", {author("li bai"), word("du fu")}},
      {"-作者：“李 白” 明月", {author("李 白", true), word("明月")}},
      {"题: \"-静夜思\"", {title("-静夜思")}},
      {"\"-明月\" \"作者:李白\"", {word("-明月"), word("作者:李白")}},
      {"\"li\" bai", {word("li"), word("bai")}},
      {"li \"bai\" du", {word("li"), word("bai"), word("du")}},
      {"\"明月\"故乡", {word("明月"), word("故乡")}},
      {"\"a\"-b", {word("a"), no("b")}},
      {"\"明月” 光\"", {word("明月” 光")}},
      {"\"明月 光", {word("\"明月"), word("光")}},
      {"“明月 光\"", {word("“明月"), word("光\"")}},
      {"明\"月 光\"", {word("明\"月"), word("光\"")}},
      {"「明月 光」", {word("「明月"), word("光」")}},
      {"\"\" -\"\" 明月", {word("明月")}},
      {"-\"", {no("\"")}},
      // A field takes no NOT term or field after it: that is a word of its own.
      {"题: -静夜思", {no("静夜思")}},
      {"题： 题： 题：题： Zz", {title("题："), word("Zz")}},
      // Empty and odd entries.
      {"", {}},
      {"   \t\u3000", {}},
      {"\u3000-\u3000", {word("-")}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseQuery(c.entry).terms, c.terms) << c.entry;
}

// What the reader is told of when a query asks for nothing: a field that takes no word, and a
// NOT term that took the pinyin after it.
TEST(QueryTest, FieldsThatTakeNoWordAndNotTermsThatTookLetters) {
  const auto bare = [](const char* typed, Field field, const char* next = "",
                       const char* asNot = "") {
    return std::optional<BareField>(BareField{typed, field, next, asNot});
  };
  const struct {
    const char* entry;
    std::optional<BareField> bare;
    const char* notJoined;
  } cases[] = {
      {"作者:李白", std::nullopt, ""},
      {"作者: 李白", std::nullopt, ""},
      {"作者: \"-李白\"", std::nullopt, ""},
      // Nothing after it.
      {"作者:", bare("作者:", Field::kAuthor), ""},
      {"明月 -题：", bare("-题：", Field::kTitle), ""},
      {"作者:\"\" 明月", bare("作者:", Field::kAuthor), ""},
      {"作者: \"\"", bare("作者:", Field::kAuthor, "\"\""), ""},
      // A field or a NOT term after it; for a NOT term, how to write what was meant, its
      // minus, colon and quotation marks as typed.
      {"题: 作者:李白", bare("题:", Field::kTitle, "作者:李白"), ""},
      {"题： 题： 题：题： Zz", bare("题：", Field::kTitle, "题："), ""},
      {"题: -作者:李白", bare("题:", Field::kTitle, "-作者:李白"), ""},
      {"题: -静夜思", bare("题:", Field::kTitle, "-静夜思", "-题:静夜思"), ""},
      {"作者： －“李 白” 明月", bare("作者：", Field::kAuthor, "－“李 白”", "－作者：“李 白”"), ""},
      {"-作者: -李\"白", bare("-作者:", Field::kAuthor, "-李\"白", "-作者:李\"白"), ""},
      {"题: 作者: -静夜思", bare("题:", Field::kTitle, "作者:"), ""},
      // NOT terms that took letters: the first, as typed, as far as it reaches.
      {"-du fu li bai", std::nullopt, "-du fu li bai"},
      {"明月 －du  fu", std::nullopt, "－du  fu"},
      {"-作者: du fu 明月", std::nullopt, "-作者: du fu"},
      {"-du 明月 -li bai -du fu", std::nullopt, "-li bai"},
      {"-\"du fu\" li bai", std::nullopt, ""},
      {"li bai -du", std::nullopt, ""},
      {"作者:du fu li bai", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const Query query = parseQuery(c.entry);
    EXPECT_EQ(query.bare, c.bare) << c.entry;
    EXPECT_EQ(query.notJoined, c.notJoined) << c.entry;
  }
}

}  // namespace
}  // namespace tessivar
