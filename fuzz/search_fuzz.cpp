// The search on text full of lead/trail ambiguities: a line is a hit exactly when its decoded
// text holds the decoded entry. Each input byte picks a character from an alphabet whose bytes
// spell other characters across boundaries: in GBK, 【 A1 BE inside 尽尽 BE A1 BE A1, 第 B5 DA
// inside 〉第, ASCII letters as trail bytes; in GB18030, ASCII digits inside four-byte
// characters. Byte 0 picks the code page (its high bit) and how many characters the entry takes
// from the start; the rest is the text. The same holds of loose search, with folded text.

#include <cstdint>
#include <string>
#include <vector>

#include "anthology/read.h"
#include "check.h"
#include "fixture.h"
#include "fold/fold.h"
#include "platform/codepage.h"
#include "search/find.h"
#include "search/hits.h"

namespace {

using namespace tessivar;

const std::string kGbk[] = {
    "\xA1\xBE", "\xBE\xA1", "\xA1\xB5", "\xB5\xDA", "\x81\x40", "@", "\x81\x41", "A", "\xDA\xB5",
    "\x80", "\xA1\xA1", "\r", "\n", "\x81\xA1", "\xB0\x81",
    // for loose search: 靜 and 静, Ａ and ａ, ， and 。, a space
    "\xEC\x6F", "\xBE\xB2", "\xA3\xC1", "\xA3\xE1", "\xA3\xAC", "\xA1\xA3", " ", "a"};

const std::string kGb18030[] = {"\x81\x30\x81\x30",
                                "0",
                                "\x81\x30\x81\x31",
                                "1",
                                "\x81\x31\x81\x30",
                                "\x95\x32\x82\x36",
                                "2",
                                "\x81\x81",
                                "\x81\x40",
                                "@",
                                "\r",
                                "\n",
                                "\xB5\xDA",
                                "\xA1\xBE"};

// The text in the code page as UTF-8; every alphabet is valid text.
std::string utf8(const char* charset, std::string_view bytes) {
  const std::optional<std::string> text = testing::fromCharset(charset, bytes);
  FUZZ_CHECK(text.has_value());
  return *text;
}

// The decoded lines of `text`, without their breaks.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r' || text[k] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      line += text[k];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool gb18030 = data[0] & 0x80;
  const char* const charset = gb18030 ? "GB18030" : "GBK";
  FUZZ_CHECK(choose(gb18030 ? "gb18030" : "gbk"));
  const std::size_t length = 1 + data[0] % 6;
  std::string entry, text;
  for (std::size_t k = 1; k < size; ++k) {
    const std::string& c =
        gb18030 ? kGb18030[data[k] % std::size(kGb18030)] : kGbk[data[k] % std::size(kGbk)];
    (k <= length ? entry : text) += c;
  }
  if (entry.empty() || text.empty()) return 0;

  std::optional<Texts> texts = index(held(text));
  FUZZ_CHECK(texts.has_value());
  std::vector<std::size_t> expected;
  const std::string wanted = utf8(charset, entry);
  const std::vector<std::string> lines = linesOf(utf8(charset, text));
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(wanted) != std::string::npos) expected.push_back(i);

  // As the query loop searches: an entry with a line break is in no line.
  std::vector<std::size_t> got;
  if (entry.find_first_of("\r\n") == std::string::npos) {
    const Hits hits = exactHits(*texts, prepare(entry, rarityOf(text)));
    for (std::optional<Line> line = hits(0); line; line = hits(line->next))
      got.push_back(testing::numberOf(*texts, *line));
  }
  FUZZ_CHECK(got == expected);

  // Loosely: a line is a hit exactly when its folded text holds the folded entry.
  const std::u32string folded = tessivar::folded(wanted);
  if (folded.empty()) return 0;
  expected.clear();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (tessivar::folded(lines[i]).find(folded) != std::u32string::npos) expected.push_back(i);
  got.clear();
  const Hits hits = looseHits(*texts, rarityOf(text), folded);
  for (std::optional<Line> line = hits(0); line; line = hits(line->next))
    got.push_back(testing::numberOf(*texts, *line));
  FUZZ_CHECK(got == expected);
  return 0;
}
