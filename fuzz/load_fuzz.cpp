// Loading arbitrary bytes in every code page: either the failure, with the message alone, when
// iconv rejects them; or a text that reads as iconv reads the file (a byte-order mark at its
// start left out), with every character in the code page's own spelling (Big5's second
// spellings rewritten), whose lines, walked forward and back, join to the text, and shown join
// to iconv's decoding with every line break made one LF; a line is noted as a section heading
// exactly when its decoded text begins with 第. Byte 0 picks the code page; the rest is the file.

#include <cstdint>
#include <optional>
#include <string>

#include "anthology/read.h"
#include "codepages.h"
#include "dialogue/start.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessivar;
  using namespace tessivar::fuzzing;
  static const testing::TempDir dir;
  if (size < 1) return 0;
  const Encoding& codepage = pick(data[0]);
  const Codepage chosen = codepageOf(codepage);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path = dir.file("Tessivar.txt", bytes);
  const auto viaIconv = [&](std::string_view text) { return decode(codepage.iconv, text); };

  testing::Script script;
  Console console = testing::scripted(script, chosen);
  const Read got = read(path, chosen);
  const bool started = start(path, got, chosen, console);
  const std::optional<Texts>& texts = got.texts;
  FUZZ_CHECK(started == texts.has_value());
  flush(console);
  const std::optional<std::string> decoded = viaIconv(bytes);

  if (!decoded) {
    FUZZ_CHECK(!texts);
    FUZZ_CHECK(script.shown == "文件错误，没有找到" + path + ",或者编码/内容有误！\n");
    // The reason names the first byte that iconv can't read, counted from 1.
    FUZZ_CHECK(got.failure.why == ReadError::kInvalid);
    FUZZ_CHECK(got.failure.at == firstInvalid(codepage.iconv, bytes));
    FUZZ_CHECK(script.complained ==
               "tessivar：" + path + "：第 " + std::to_string(got.failure.at + 1) + " 字节起不是 " +
                   chosen.name() + " 文字" + hint(codepage.iconv, bytes) + "。\n");
    return 0;
  }
  FUZZ_CHECK(texts.has_value());
  const std::string expected = withoutMark(*decoded);
  const std::string_view all = texts->all();
  FUZZ_CHECK(viaIconv(all) == expected);
  if (const std::optional<std::string> own = toCharset(codepage.iconv, expected))
    FUZZ_CHECK(all == *own);
  std::string folded;
  foldBreaks(expected, folded, "\n");
  std::string joined, shown;
  std::vector<std::size_t> headings;
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < all.size();) {
    const Line line = lineFrom(*texts, at);
    const std::string_view stored = whole(*texts, line);
    FUZZ_CHECK(!stored.empty());
    FUZZ_CHECK(stored.substr(0, line.end - line.start).find_first_of("\r\n") == stored.npos);
    FUZZ_CHECK(line.next == all.size() || line.next > line.end);
    const std::optional<std::string> text = viaIconv(stored);
    FUZZ_CHECK(text.has_value());
    if (text->starts_with("第")) headings.push_back(line.start);
    joined += stored;
    std::string one;
    foldBreaks(*text, one, "\n");
    shown += one;
    starts.push_back(line.start);
    at = line.next;
  }
  FUZZ_CHECK(joined == all);
  FUZZ_CHECK(shown == folded);
  FUZZ_CHECK(headings == texts->headings);
  // The preamble as shown: the lines before the first heading, then the rule.
  const std::size_t preamble = headings.empty() ? all.size() : headings.front();
  std::string before;
  foldBreaks(*viaIconv(all.substr(0, preamble)), before, "\n");
  FUZZ_CHECK(script.shown == before + std::string(48, '=') + "\n");
  // Walking back from the last line meets the same lines.
  if (!starts.empty()) {
    Line line = lineFrom(*texts, starts.back());
    for (std::size_t k = starts.size() - 1; k > 0; --k) {
      line = lineBefore(*texts, line);
      FUZZ_CHECK(line.start == starts[k - 1]);
    }
  }
  return 0;
}
