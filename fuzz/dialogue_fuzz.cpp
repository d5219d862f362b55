// The whole dialogue on an arbitrary anthology and input, in every code page, compared byte for
// byte with a plain model of it (the one tools/crosscheck.py runs against the program): the
// preamble and its rule, then for each entry the entry rule and a block for every line that
// holds it (its section heading, its excerpt: from the nearest title line at most 29 lines
// above down to the line before the next title line, at most 29 below), two blocks a page, the
// continue question before each further page. The model reads the file with iconv, line by line,
// and knows nothing of the program's search.
//
// The input: byte 0 picks the code page; then the anthology's bytes; then FF FE (exact search)
// or FF FD (loose search); then the reader's lines. An anthology that is not valid in the code
// page gets the file error alone.
//
// FF FB and one more byte instead read the anthology as poems, under the reader options that
// byte's bits ask for: 1 loose, 2 fuzzy (its high nibble the differences, 0 to 9, or more for
// the default), 4 whole poems, 8 titles (none of them: loose). There the dialogue is held to what
// holds whatever the entries: the preamble ends at the first section heading by the stricter
// rule (isSectionHeading() of each decoded line) and its rule follows; the loop ends at the
// prompt, or at the continue question when the lines end there, and never fails.
#include <cstdint>
#include <string>
#include <vector>

#include "anthology/poem_index.h"
#include "anthology/poems.h"
#include "anthology/read.h"
#include "codepages.h"
#include "dialogue/loop.h"
#include "dialogue/start.h"
#include "fixture.h"
#include "fold/fold.h"
#include "pinyin/pinyin.h"

namespace {

using namespace tessivar;
using namespace tessivar::fuzzing;

const std::string kPrompt = "\n【Tessivar】请输入诗名或者部分诗句：\n\n>>> ";
const std::string kMore = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> ";
const std::string kEntryRule = std::string(48, '*') + "\n";
const std::string kHitRule = std::string(32, '*') + "\n";

bool isTitle(const std::string& line) { return line.find("【") != std::string::npos; }

// Whether a line (without its break) is a hit for `entry`, as a reader expects: it holds the
// entry as typed, or loosely its folded text holds the folded entry or, for an entry with Latin
// letters, a run of characters that one way to read it as pinyin (pinyin.h) admits, position by
// position (a syllable the characters that read it, an initial those whose reading starts with
// it, anything else the character itself). An entry that is not text (bytes that are not UTF-8,
// or U+FFFD, which stands for them) finds nothing; nor does one that the code page can't spell
// so that it reads back as itself.
struct Matcher {
  bool loosely;
  const char* charset;
  std::string entry;
  std::u32string wanted;
  std::vector<std::vector<std::u32string>> ways;  // in pinyin, each position its characters
  bool findable;

  Matcher(bool loosely, const char* charset, const std::string& entry)
      : loosely(loosely), charset(charset), entry(entry) {
    const std::optional<std::string> valid = decode("UTF-8", entry);
    findable = valid && entry.find("\uFFFD") == std::string::npos;
    if (loosely) {
      wanted = folded(entry);
      for (const std::vector<Token>& way : tessivar::testing::pinyinWays(entry)) {
        std::vector<std::u32string> positions;
        for (const Token& token : way)
          positions.push_back(token.syllable           ? charactersOf(*token.syllable)
                              : !token.initial.empty() ? charactersStarting(token.initial)
                                                       : std::u32string(1, token.character));
        ways.push_back(std::move(positions));
      }
    } else if (findable) {
      const std::optional<std::string> spelled = toCharset(charset, entry);
      findable = spelled && decode(charset, *spelled) == entry &&
                 entry.find_first_of("\r\n") == std::string::npos;
    }
  }
  // Taken as no entry at all.
  bool none() const { return entry.empty() || (loosely && wanted.empty()); }
  bool holds(std::string_view line) const {
    if (!findable) return false;
    if (loosely) {
      const std::u32string text = folded(line);
      if (text.find(wanted) != std::u32string::npos) return true;
      if (wanted.find_first_of(U"\r\n") != std::u32string::npos) return false;
      for (const std::vector<std::u32string>& way : ways)
        for (std::size_t at = 0; at + way.size() <= text.size(); ++at) {
          std::size_t k = 0;
          while (k < way.size() && way[k].find(text[at + k]) != std::u32string::npos) ++k;
          if (k == way.size()) return true;
        }
      return false;
    }
    return line.find(entry) != std::string::npos;
  }
};

// What the program writes on the anthology's decoded text, for the reader's lines.
std::string model(const std::string& text, const std::vector<std::string>& answers, bool loosely,
                  const char* charset) {
  const std::vector<std::string> lines = linesOf(text);
  std::string out;
  std::size_t k = 0;
  for (; k < lines.size() && !lines[k].starts_with("第"); ++k) out += lines[k];
  out += std::string(48, '=') + "\n";
  std::size_t next = 0;
  for (;;) {
    out += kPrompt;
    if (next == answers.size()) return out;
    const Matcher matcher(loosely, charset, answers[next++]);
    out += kEntryRule;
    if (matcher.none()) continue;
    std::size_t count = 0;
    std::string heading;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with("第")) heading = lines[i];
      if (!matcher.holds(body(lines[i]))) continue;
      if (count != 0 && count % 2 == 0) {
        out += kMore;
        if (next == answers.size()) return out;
        if (!answers[next++].empty()) break;
        out += kHitRule;
      }
      out += heading + "\n";
      std::size_t first = i, last = i;
      if (!isTitle(lines[i]))
        for (std::size_t above = 1; above <= kContext && above <= i; ++above)
          if (isTitle(lines[i - above])) {
            first = i - above;
            break;
          }
      while (last + 1 < lines.size() && last + 1 <= i + kContext && !isTitle(lines[last + 1]))
        ++last;
      for (std::size_t j = first; j <= last; ++j) out += lines[j] + "\n";
      out += kHitRule;
      ++count;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const testing::TempDir dir;
  if (size < 1) return 0;
  const Encoding& codepage = pick(data[0]);
  const Codepage chosen = codepageOf(codepage);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // FF FE between the anthology and the lines searches exactly, FF FD loosely, FF FB and a byte
  // of options as poems.
  const std::size_t split = bytes.find("\xFF");
  if (split == bytes.npos || split + 1 >= bytes.size() ||
      (bytes[split + 1] != '\xFE' && bytes[split + 1] != '\xFD' && bytes[split + 1] != '\xFB'))
    return 0;
  const bool asPoems = bytes[split + 1] == '\xFB';
  if (asPoems && split + 2 >= bytes.size()) return 0;
  const std::uint8_t options = asPoems ? static_cast<std::uint8_t>(bytes[split + 2]) : 0;
  const bool fuzzily = options & 2;
  const bool loosely = bytes[split + 1] == '\xFD' || (options & 1) || (asPoems && !(options & 15));
  const std::string_view file = bytes.substr(0, split);
  std::vector<std::string> answers;
  std::string_view rest = bytes.substr(split + (asPoems ? 3 : 2));
  while (!rest.empty() && answers.size() < 64) {
    const std::size_t lf = rest.find('\n');
    answers.emplace_back(rest.substr(0, lf));
    rest.remove_prefix(lf == rest.npos ? rest.size() : lf + 1);
  }
  // The model lists an entry's ways in pinyin one by one: an entry with too many to list is
  // passed over.
  constexpr std::size_t kMostWays = 256;
  for (const std::string& answer : answers)
    if ((loosely || fuzzily) &&
        tessivar::testing::pinyinWays(answer, kMostWays).size() == kMostWays)
      return 0;

  const std::string path = dir.file("Tessivar.txt", file);
  testing::Script script;
  script.answers = answers;
  Console console = testing::scripted(script, chosen);
  const Read got = read(path, chosen);
  std::optional<PoemIndex> poems;
  if (asPoems && got.texts) {
    poems = indexPoems(*got.texts);
    FUZZ_CHECK(poems.has_value());
  }
  const bool started = start(path, got, chosen, console, poems ? &*poems : nullptr);
  const std::optional<Texts>& texts = got.texts;
  FUZZ_CHECK(started == texts.has_value());
  const std::optional<std::string> text = decode(codepage.iconv, file);
  if (!text) {
    flush(console);
    FUZZ_CHECK(!texts);
    FUZZ_CHECK(script.shown == "文件错误，没有找到" + path + ",或者编码/内容有误！\n");
    // The reason names the first byte that iconv can't read, counted from 1.
    FUZZ_CHECK(got.failure.why == ReadError::kInvalid);
    FUZZ_CHECK(got.failure.at == firstInvalid(codepage.iconv, file));
    FUZZ_CHECK(script.complained ==
               "tessivar：" + path + "：第 " + std::to_string(got.failure.at + 1) + " 字节起不是 " +
                   chosen.name() + " 文字" + hint(codepage.iconv, file) + "。\n");
    return 0;
  }
  FUZZ_CHECK(texts.has_value());
  if (asPoems) {
    const unsigned asked = options >> 4;
    const Showing showing{
        .search = {.loose = loosely,
                   .fuzzy = fuzzily,
                   .differences = asked < 10 ? std::optional<unsigned>(asked) : std::nullopt,
                   .poems = &*poems},
        .wholePoems = (options & 4) != 0,
        .titles = (options & 8) != 0};
    FUZZ_CHECK(loop(*texts, console, showing));
    flush(console);
    std::string preamble;
    for (const std::string& line : linesOf(withoutMark(*text))) {
      if (isSectionHeading(body(line))) break;
      preamble += line;
    }
    preamble += std::string(48, '=') + "\n" + kPrompt;
    FUZZ_CHECK(script.shown.starts_with(preamble));
    FUZZ_CHECK(script.shown.ends_with(kPrompt) || script.shown.ends_with(kMore));
    return 0;
  }
  FUZZ_CHECK(loop(*texts, console, {.search = {.loose = loosely}}));
  flush(console);
  const std::string expected = model(withoutMark(*text), answers, loosely, codepage.iconv);
  if (script.shown != expected) {
    std::size_t at = 0;
    while (at < expected.size() && at < script.shown.size() && expected[at] == script.shown[at])
      ++at;
    std::fprintf(stderr,
                 "the output differs from the model's at byte %zu:\n  model:   %s\n  program: %s\n",
                 at, expected.substr(at > 80 ? at - 80 : 0, 240).c_str(),
                 script.shown.substr(at > 80 ? at - 80 : 0, 240).c_str());
    FUZZ_CHECK(script.shown == expected);
  }
  return 0;
}
