/*
 * Runs parse() and parseConfig() on tables of command lines and configuration texts and compares
 * the Parsed that comes back: the options where the input is accepted, the exact message where it
 * is refused, and in some tests the status and the text for standard output. Settings travel in
 * layers: parseConfig() yields an Options, and parse() takes it as its second argument and lays
 * the command line over it. The History and Browse tests go through both layers, the others call
 * one of the two functions. The tests share no state and can run in any order.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace tessivar {
namespace {

// Columns that a terminal gives `utf8`: two for East Asian wide and full-width characters.
std::size_t columns(std::string_view utf8) {
  std::size_t n = 0;
  // The loop head has no step of its own: utf8Next() moves `at` past the character it returns, so
  // the count goes by characters, not bytes.
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = utf8Next(utf8, at);
    // The whole chain of ranges is the condition of the ?:, since || binds tighter. In "用法：" the
    // two characters lie in 0x2E80-0xA4CF and the colon, 0xFF1A, in 0xFF00-0xFF60, so it counts 6.
    // The curly quotes, 0x201C and 0x201D, lie in none of the ranges and count 1 each.
    n += (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                 (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                 (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                 (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000
             ? 2
             : 1;
  }
  return n;
}

TEST(OptionsTest, HelpFitsEightyColumns) {
  const std::string help = parse({"--help"}).out;
  // With an empty text the loop below would run no round and the test would pass without having
  // measured anything.
  ASSERT_FALSE(help.empty());
  for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
    end = help.find('\n', at);
    // The view leaves the newline out, so an empty line measures 0 columns.
    const std::string_view line = std::string_view(help).substr(at, end - at);
    // The widest line that passes has 79 columns, such as 39 wide characters and a narrow one.
    EXPECT_LT(columns(line), 80u) << line;
  }
}

TEST(OptionsTest, CommandLineOverDefaults) {
  // Stands for settings made before the command line is read. The line below replaces the encoding
  // and the number of differences and doesn't mention poems, so that one has to come through
  // unchanged.
  Options mine;
  mine.encoding = "big5";
  mine.poems = true;
  mine.differences = 2;
  // An encoding already in `mine` doesn't count against the rule that -e is given once: that rule
  // is about repeats on the line itself, which BadCommandLines covers.
  const Parsed parsed = parse({"-e", "gbk", "--fuzzy=3", "-q", "月", "-q", "风"}, mine);
  // An ASSERT, because the lines after it dereference the optional.
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->encoding, "gbk");
  EXPECT_EQ(parsed.options->differences, 3u);
  EXPECT_TRUE(parsed.options->poems);
  // Each -q adds a query and keeps the order; a second one doesn't replace the first.
  EXPECT_EQ(parsed.options->queries, (std::vector<std::string>{"月", "风"}));
  EXPECT_EQ(parsed.options->fn, "Tessivar.txt");
}

// The fields of `options` that the command line sets, in one line that a table can spell.
std::string fields(const Options& o) {
  // The words come out in the order of this function, not of the arguments: "-pl" gives " l p".
  // Settings at their default leave no word, so "--color=auto" reads like an empty command line.
  // `browse` has no word here; the Browse test compares it directly.
  std::string got = "fn=" + o.fn;
  if (!o.encoding.empty()) got += " e=" + o.encoding;
  if (o.color != Color::kAuto) got += o.color == Color::kAlways ? " always" : " never";
  if (o.loose) got += " l";
  if (o.fuzzy) got += " Z";
  // Tests whether a number is there, not whether it is zero, so 0 is still written. It follows the
  // Z without a space: fuzzy with 2 gives " Z2", fuzzy alone " Z".
  if (o.differences) got += std::to_string(*o.differences);
  if (o.poems) got += " p";
  if (o.titles) got += " t";
  for (const std::string& query : o.queries) got += " q=" + query;
  if (o.count) got += " c";
  if (o.history) got += " history";
  // The one flag that is on by default, so it is spelled when it is off.
  if (!o.config) got += " no-config";
  return got;
}

// The forms the command line takes: brief and long, values attached, after = or apart, flags
// bundled and repeated, files after "--" or that look like options.
TEST(OptionsTest, AcceptedForms) {
  // In a cluster, an option that takes a value ends the flags: the rest of the argument is its
  // value, or the next argument when nothing is left. So "-q-l" looks for the text "-l", and
  // "-cptq" takes "明月" from the argument after it. The file named 2 is spelled "./2" after -Z,
  // since FuzzyDifferences has a bare "2" there refused.
  const struct {
    std::vector<std::string> args;
    std::string fields;
  } cases[] = {
      {{}, "fn=Tessivar.txt"},
      {{"-e", "gbk"}, "fn=Tessivar.txt e=gbk"},
      {{"-egbk"}, "fn=Tessivar.txt e=gbk"},
      {{"--encoding", "big5"}, "fn=Tessivar.txt e=big5"},
      {{"--encoding=utf-8", "诗集/唐诗.txt"}, "fn=诗集/唐诗.txt e=utf-8"},
      {{"-le", "gbk"}, "fn=Tessivar.txt e=gbk l"},
      {{"--color", "always"}, "fn=Tessivar.txt always"},
      {{"--color=never"}, "fn=Tessivar.txt never"},
      {{"--color=auto"}, "fn=Tessivar.txt"},
      {{"-l", "-l", "-egbk", "--", "-x.txt"}, "fn=-x.txt e=gbk l"},
      {{"--loose", "--poems", "-"}, "fn=- l p"},
      {{"-pl"}, "fn=Tessivar.txt l p"},
      {{"-tl", "--titles"}, "fn=Tessivar.txt l t"},
      {{"-cptq", "明月"}, "fn=Tessivar.txt p t q=明月 c"},
      {{"--fuzzy"}, "fn=Tessivar.txt Z"},
      {{"-Z", "./2"}, "fn=./2 Z"},
      {{"-q", "月", "-c"}, "fn=Tessivar.txt q=月 c"},
      {{"-cpq", "明月"}, "fn=Tessivar.txt p q=明月 c"},
      {{"-q", "黄河", "--query=白帝城", "--count"}, "fn=Tessivar.txt q=黄河 q=白帝城 c"},
      {{"-q-l"}, "fn=Tessivar.txt q=-l"},
      {{"--history", "--no-config", "f.txt"}, "fn=f.txt history no-config"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    // A failed ASSERT leaves the whole test, so the rows after it don't run; the EXPECTs below let
    // the loop go on.
    ASSERT_TRUE(parsed.options) << c.fields << ": " << parsed.error;
    EXPECT_EQ(fields(*parsed.options), c.fields);
    EXPECT_EQ(parsed.status, 0) << c.fields;
    EXPECT_TRUE(parsed.error.empty() && parsed.out.empty()) << c.fields;
  }
}

// Help and the version go to standard output with status 0, whatever else the line holds.
TEST(OptionsTest, HelpAndVersion) {
  // Some rows would be refused without the help or version option: two files in one, -c without -q
  // in another. They show that those checks don't get in first.
  const struct {
    std::vector<std::string> args;
    std::string start;
  } cases[] = {
      {{"--help"}, "用法：tessivar [选项] [诗集文件]\n"},
      {{"-h", "甲.txt", "乙.txt"}, "用法：tessivar [选项] [诗集文件]\n"},
      {{"-V"}, "tessivar "},
      {{"-lV"}, "tessivar "},
      {{"--version", "-c"}, "tessivar "},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    const std::string name = c.args.front();
    // No options although the status is 0: a caller can't take a missing Options alone for a
    // mistake.
    EXPECT_FALSE(parsed.options) << name;
    // Only the beginning is compared, so the rest of the help and what follows the program's name
    // can change without touching the table.
    EXPECT_TRUE(parsed.out.starts_with(c.start)) << name << ": " << parsed.out;
    EXPECT_EQ(parsed.status, 0) << name;
  }
}

// Every command line that parse() refuses: one line naming what is wrong (control characters
// written out) and the way to help, status 2, nothing for standard output.
TEST(OptionsTest, BadCommandLines) {
  // A message names the option as it was typed, short or long, and from a cluster only the letter
  // at fault: "-lx" gives "-x". In "--fuzzy=1", "-Z", "--fuzzy=2" the bare -Z is no repeat; the
  // second value is. In a new row, a \x escape takes in every hex digit after it: "\x1By" works
  // because y is not one.
  const struct {
    std::vector<std::string> args;
    std::string error;  // without "tessivar：" and the usage hint
  } cases[] = {
      {{"--frobnicate"}, "不认识的选项：--frobnicate"},
      {{"--frobnicate=1"}, "不认识的选项：--frobnicate"},
      {{"-lx"}, "不认识的选项：-x"},
      {{"--x\x1By"}, "不认识的选项：--x\\ey"},
      {{"-e"}, "选项 -e 缺少值"},
      {{"--encoding"}, "选项 --encoding 缺少值"},
      {{"-q"}, "选项 -q 缺少值"},
      {{"-e", ""}, "选项 -e 的编码不能为空"},
      {{"--encoding=", "Tessivar.txt"}, "选项 --encoding 的编码不能为空"},
      {{"-e", "gbk", "--encoding", "big5"}, "选项 --encoding 只能给一次"},
      {{"--color=always", "--color", "never"}, "选项 --color 只能给一次"},
      {{"--version=foo"}, "选项 --version 不带值"},
      {{"--loose=yes"}, "选项 --loose 不带值"},
      {{"甲.txt", "乙.txt"}, "只能给一个诗集文件，却给了 2 个"},
      {{"--color", "sometimes"}, "--color 只能是 auto、always 或 never，不能是 sometimes"},
      {{"--color=x\x1By"}, "--color 只能是 auto、always 或 never，不能是 x\\ey"},
      {{"--fuzzy=10"}, "--fuzzy 的值只能是 0 到 9 的一个数字，不能是 10"},
      {{"--fuzzy=-1"}, "--fuzzy 的值只能是 0 到 9 的一个数字，不能是 -1"},
      {{"--fuzzy=二"}, "--fuzzy 的值只能是 0 到 9 的一个数字，不能是 二"},
      {{"--fuzzy="}, "选项 --fuzzy 的值不能为空"},
      {{"--fuzzy=1", "-Z", "--fuzzy=2"}, "选项 --fuzzy 的值只能给一次"},
      {{"-q", ""}, "选项 -q 的查询不能为空"},
      {{"-q", "明月光\n"}, "选项 -q 的查询不能含换行"},
      {{"-c"}, "选项 -c 只能与 -q 一起用"},
      {{"--count"}, "选项 --count 只能与 -q 一起用"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    const std::string name = c.args.front();
    EXPECT_FALSE(parsed.options) << name;
    // The comparison is exact, so the message must come without a line break at its end.
    EXPECT_EQ(parsed.error, "tessivar：" + c.error + "。用 tessivar --help 查看用法。") << name;
    EXPECT_EQ(parsed.status, 2) << name;
    EXPECT_TRUE(parsed.out.empty()) << name;
  }
  // An encoding is known only to the platform: the program tells of one it does not read alike.
  EXPECT_EQ(unknownEncoding("ebcdic"),
            "tessivar：不认识的编码：ebcdic。用 tessivar --help 查看用法。");
}

// How many differences -Z and --fuzzy are given, and the mistakes readers make giving them.
struct FuzzyForm {
  std::vector<std::string> args;
  // Empty when no number is given: "-Z" leaves it empty, while "-Z0p" gives 0.
  std::optional<unsigned> differences;  // with no `error`
  bool poems = false;                   // with no `error`
  // Empty marks a form that is accepted.
  std::string error;                    // without the usage hint
};

TEST(OptionsTest, FuzzyDifferences) {
  // One digit right after Z is its value and the cluster then goes on: "-Z0p" is 0 differences and
  // poems. Two digits are refused as a whole: "-Z23" is not 2 and a stray 3. A lone "2" as the
  // next argument brings a hint on how to attach it, but "02" could not be a value, so it counts
  // as a file and "f.txt" becomes the second.
  const FuzzyForm cases[] = {
      {{"-Z"}, std::nullopt, false, ""},
      {{"-Z2"}, 2u, false, ""},
      {{"-lZ2"}, 2u, false, ""},
      {{"-Z0p"}, 0u, true, ""},
      {{"-Zp"}, std::nullopt, true, ""},
      {{"--fuzzy=3"}, 3u, false, ""},
      {{"-Z23"}, {}, false, "-Z 的值只能是 0 到 9 的一个数字，不能是 23"},
      {{"-Z=2"}, {}, false, "选项 -Z 的值要紧跟在后面：-Z2，或者写成 --fuzzy=2"},
      {{"-lZ=4", "f.txt"}, {}, false, "选项 -Z 的值要紧跟在后面：-Z4，或者写成 --fuzzy=4"},
      {{"-Z", "2", "f.txt"}, {}, false, "选项 -Z 的值要紧跟在后面：-Z2，或者写成 --fuzzy=2"},
      {{"--fuzzy", "2", "f.txt"}, {}, false, "选项 --fuzzy 的值要用等号连上：--fuzzy=2"},
      {{"-Z2", "-Z3"}, {}, false, "选项 -Z 的值只能给一次"},
      // Only a value that could stand is shown written as it should be.
      {{"-Z=23"}, {}, false, "-Z 的值只能是 0 到 9 的一个数字，不能是 23"},
      {{"-Z=abc"}, {}, false, "-Z 的值只能是 0 到 9 的一个数字，不能是 abc"},
      {{"-Z="}, {}, false, "选项 -Z 的值不能为空"},
      {{"-Z", "02", "f.txt"}, {}, false, "只能给一个诗集文件，却给了 2 个"},
      {{"--fuzzy", "05", "f.txt"}, {}, false, "只能给一个诗集文件，却给了 2 个"},
      {{"-Z-"}, {}, false, "不认识的选项：-Z-"},
  };
  for (const FuzzyForm& c : cases) {
    const Parsed parsed = parse(c.args);
    const std::string name = c.args.front();
    // Rows with an error stop here, so their `differences` and `poems` are placeholders that
    // nothing compares.
    if (!c.error.empty()) {
      EXPECT_EQ(parsed.error, "tessivar：" + c.error + "。用 tessivar --help 查看用法。") << name;
      continue;
    }
    ASSERT_TRUE(parsed.options) << name << ": " << parsed.error;
    EXPECT_TRUE(parsed.options->fuzzy) << name;
    // Compares the optionals themselves, so no number and the number 0 count as different.
    EXPECT_EQ(parsed.options->differences, c.differences) << name;
    EXPECT_EQ(parsed.options->poems, c.poems) << name;
  }
}

struct Config {
  // Says in a failure which row it was; parseConfig() doesn't get it.
  const char* name;
  std::string text;
  std::string error;  // empty: read, and then `check`
};

TEST(OptionsTest, ConfigurationFile) {
  // Begins with the full stop that ends each message, so the rows leave it out.
  const std::string usage = "。用 tessivar --help 查看用法。";
  const Config cases[] = {
      {"comments, blank lines, CR LF, a byte-order mark",
       "\xEF\xBB\xBF# mine\r\n\r\n  -l\t\r\n-e  big5\r\n--color=always\r\n-p", ""},
      {"an option cluster", "-lp\n-e big5\n--color always\n", ""},
      {"-t among them", "-l\n-t\n--titles\n-p\n-e big5\n--color=always\n", ""},
      {"comments after options", "-l # 宽松\n-p\t#\n-e big5 #\n--color=always #x y\n", ""},
      {"an unknown encoding names its line", "-lp\n-e latin9\n",
       "tessivar：配置文件 c 第 2 行：不认识的编码：latin9" + usage},
      {"an empty colour", "--color=\n",
       "tessivar：配置文件 c 第 1 行：选项 --color 的值不能为空" + usage},
      {"lone CR line breaks", "-l\r-p\r-e big5\r--color=always", ""},
      {"three words", "-e big5 gbk\n", "tessivar：配置文件 c 第 1 行：一行只能写一个选项" + usage},
      {"two options on a line", "-l -p\n",
       "tessivar：配置文件 c 第 1 行：一行只能写一个选项" + usage},
      {"an = apart", "-l\r\n--color = always\r\n",
       "tessivar：配置文件 c 第 2 行：一行只能写一个选项" + usage},
      {"a line too long to be an option", "-l\n" + std::string(300, 'x') + "\n",
       "tessivar：配置文件 c 第 2 行：这一行太长" + usage},
      {"a file too large to be a configuration", std::string(70000, '\n'),
       "tessivar：配置文件 c：太大了，不像配置文件" + usage},
      {"a value missing", "-l\n-e\n", "tessivar：配置文件 c 第 2 行：选项 -e 缺少值" + usage},
      {"an option of the command line only", "--count\n",
       "tessivar：配置文件 c 第 1 行：选项 --count 不能写在配置文件里" + usage},
      {"help", "-h\n", "tessivar：配置文件 c 第 1 行：选项 -h 不能写在配置文件里" + usage},
      {"a value given twice", "--fuzzy=2\n\n-Z\n--fuzzy=3\n",
       "tessivar：配置文件 c 第 4 行：选项 --fuzzy 的值只能给一次" + usage},
      {"after --", "--\n", "tessivar：配置文件 c 第 1 行：这里只能写选项，不能是 --" + usage},
  };
  for (const Config& c : cases) {
    // The second argument is the name that messages give the file, hence "配置文件 c" in the rows.
    const Parsed parsed = parseConfig(c.text, "c");
    // Runs for accepted rows too, where the error must be empty.
    EXPECT_EQ(parsed.error, c.error) << c.name;
    if (!c.error.empty()) continue;
    ASSERT_TRUE(parsed.options) << c.name;
    EXPECT_TRUE(parsed.options->loose) << c.name;
    EXPECT_TRUE(parsed.options->poems) << c.name;
    EXPECT_EQ(parsed.options->encoding, "big5") << c.name;
    EXPECT_EQ(parsed.options->color, Color::kAlways) << c.name;
  }
}

TEST(OptionsTest, History) {
  const std::string usage = "。用 tessivar --help 查看用法。";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string config;  // the configuration file's text, under the command line
    bool history;
    std::string error;
  };
  // The option may stand in both layers without counting as a repeat. In the file, a word after a
  // flag that takes no value is reported as not being an option, which differs from the message
  // for two options on a line.
  const Case cases[] = {
      {"not asked for", {}, "-l\n", false, ""},
      {"on the command line", {"--history", "-l"}, "", true, ""},
      {"in the configuration file", {}, "-l\n--history # 历史\n", true, ""},
      {"in both", {"--history"}, "--history\n", true, ""},
      {"given a value", {"--history=yes"}, "", false, "tessivar：选项 --history 不带值" + usage},
      {"given a value in the file",
       {},
       "--history=yes\n",
       false,
       "tessivar：配置文件 c 第 1 行：选项 --history 不带值" + usage},
      {"a word after it in the file",
       {},
       "--history yes\n",
       false,
       "tessivar：配置文件 c 第 1 行：这里只能写选项，不能是 yes" + usage},
  };
  for (const Case& c : cases) {
    const Parsed mine = parseConfig(c.config, "c");
    // A configuration that can't be read ends the run: its own Parsed becomes the result and the
    // command line isn't parsed. Otherwise its options are the base, so with no arguments a
    // --history from the file has to survive parse().
    const Parsed parsed = mine.options ? parse(c.args, *mine.options) : mine;
    EXPECT_EQ(parsed.error, c.error) << c.name;
    if (!c.error.empty()) continue;
    ASSERT_TRUE(parsed.options) << c.name;
    EXPECT_EQ(parsed.options->history, c.history) << c.name;
  }
}

// -b on the command line always asks for the reader; in the configuration file only for runs
// at a terminal, which the program tells (Browse::kDefault), and never against -q.
TEST(OptionsTest, Browse) {
  const std::string usage = "。用 tessivar --help 查看用法。";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string config;
    // Not compared in rows with an error.
    Browse browse;
    std::string error;
  };
  // The command line raises the file's kDefault to kAsked when both give the option. With -q, the
  // file's kDefault is kept and brings no error, while the option on the command line is refused
  // whether it comes before or after the query. That message says -q even where --query was typed.
  const Case cases[] = {
      {"not asked for", {}, "-l\n", Browse::kNo, ""},
      {"on the command line", {"-b"}, "", Browse::kAsked, ""},
      {"in a cluster", {"-lbZ2"}, "", Browse::kAsked, ""},
      {"long", {"--browse", "f.txt"}, "", Browse::kAsked, ""},
      {"in the configuration file", {}, "-b\n", Browse::kDefault, ""},
      {"in both", {"-b"}, "--browse\n", Browse::kAsked, ""},
      {"the file's with -q", {"-q", "月"}, "-b\n", Browse::kDefault, ""},
      {"with -q",
       {"-b", "-q", "月"},
       "",
       Browse::kNo,
       "tessivar：选项 -b 不能与 -q 一起用" + usage},
      {"with --query",
       {"--query=月", "--browse"},
       "",
       Browse::kNo,
       "tessivar：选项 --browse 不能与 -q 一起用" + usage},
      {"given a value", {"--browse=1"}, "", Browse::kNo, "tessivar：选项 --browse 不带值" + usage},
  };
  for (const Case& c : cases) {
    const Parsed mine = parseConfig(c.config, "c");
    // Each configuration in this table has to be readable, so an expected error can come only from
    // the command line, unlike in the History test.
    ASSERT_TRUE(mine.options) << c.name;
    const Parsed parsed = parse(c.args, *mine.options);
    EXPECT_EQ(parsed.error, c.error) << c.name;
    if (!c.error.empty()) continue;
    ASSERT_TRUE(parsed.options) << c.name;
    EXPECT_EQ(parsed.options->browse, c.browse) << c.name;
  }
}

}  // namespace
}  // namespace tessivar
