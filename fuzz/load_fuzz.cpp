// Loading arbitrary bytes: either the failure, with the message alone, when iconv rejects them as
// GBK; or a text whose lines, walked forward and back, join to the bytes themselves, and shown
// join to iconv's decoding with every line break made one LF; a line is noted as a section
// heading exactly when its decoded text begins with 第.

#include <cstdint>
#include <optional>
#include <string>

#include "anthology/read.h"
#include "check.h"
#include "fixture.h"
#include "platform/codepage.h"

namespace {

using namespace tessivar;

std::optional<std::string> viaIconv(std::string_view bytes) {
  return testing::fromCharset("GBK", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const testing::TempDir dir;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = dir.file("Tessivar.txt", bytes);

  testing::Script script;
  Console console = testing::scripted(script);
  const Texts texts = read(path, console);
  flush(console);
  const std::optional<std::string> expected = viaIconv(bytes);

  if (!expected) {
    FUZZ_CHECK(texts.empty());
    FUZZ_CHECK(script.shown == "文件错误，没有找到" + path + ",或者编码/内容有误！\n");
    return 0;
  }
  FUZZ_CHECK(texts.all() == bytes);
  std::string folded;
  foldBreaks(*expected, folded, "\n");
  std::string joined, shown;
  std::vector<std::size_t> headings;
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < bytes.size();) {
    const Line line = lineFrom(texts, at);
    const std::string_view stored = whole(texts, line);
    FUZZ_CHECK(!stored.empty());
    FUZZ_CHECK(stored.substr(0, line.end - line.start).find_first_of("\r\n") == stored.npos);
    FUZZ_CHECK(line.next == bytes.size() || line.next > line.end);
    const std::string text = *viaIconv(stored);
    if (text.starts_with("第")) headings.push_back(line.start);
    joined += stored;
    std::string one;
    foldBreaks(text, one, "\n");
    shown += one;
    starts.push_back(line.start);
    at = line.next;
  }
  FUZZ_CHECK(joined == bytes);
  FUZZ_CHECK(shown == folded);
  FUZZ_CHECK(headings == texts.headings);
  // Walking back from the last line meets the same lines.
  if (!starts.empty()) {
    Line line = lineFrom(texts, starts.back());
    for (std::size_t k = starts.size() - 1; k > 0; --k) {
      line = lineBefore(texts, line);
      FUZZ_CHECK(line.start == starts[k - 1]);
    }
  }
  return 0;
}
