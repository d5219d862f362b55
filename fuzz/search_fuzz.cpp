// The search in every code page, on text full of characters spelled across boundaries (see
// codepages.h): a line is a hit exactly when its decoded text holds the decoded entry, which is
// looked for as the query loop does, in its code page's own spelling. The loaded text is the
// file's with every character in its code page's own spelling (Big5's second spellings
// rewritten), so that a search for 十 finds the lines that hold A451 and those that held A2CC.
// The vector scan and the scalar search find the same occurrences. The same holds of loose
// search, with folded text.
//
// Byte 0 picks the code page (its low three bits) and where the entry comes from (bit 3: from
// the text, else from the input's start); byte 1 how many characters the entry takes (up to 6,
// or with its high bit up to 64, so that its two rare bytes lie up to 63 apart); byte 2 where in
// the text it starts, when taken from there. Each further byte is a character of the code
// page's alphabet.

#include <cstdint>
#include <string>
#include <vector>

#include "anthology/read.h"
#include "codepages.h"
#include "fold/fold.h"
#include "search/find.h"
#include "search/hits.h"

namespace {

using namespace tessivar;
using namespace tessivar::fuzzing;

// The text in the code page as UTF-8; every alphabet is valid text.
std::string utf8(const char* charset, std::string_view bytes) {
  const std::optional<std::string> text = decode(charset, bytes);
  FUZZ_CHECK(text.has_value());
  return *text;
}

std::vector<std::size_t> numbers(const Texts& texts, const Hits& hits) {
  std::vector<std::size_t> got;
  for (std::optional<Line> line = hits(0); line; line = hits(line->next))
    got.push_back(testing::numberOf(texts, *line));
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const Encoding& codepage = pick(data[0] & 7);
  const Codepage chosen = codepageOf(codepage);
  const bool fromText = data[0] & 8;
  const std::size_t length = data[1] & 0x80 ? 1 + data[1] % 64 : 1 + data[1] % 6;
  std::vector<const std::string*> characters;
  for (std::size_t k = 3; k < size; ++k)
    characters.push_back(&codepage.alphabet[data[k] % codepage.alphabet.size()]);
  std::string entry, text;
  if (fromText) {
    for (const std::string* c : characters) text += *c;
    const std::size_t first = data[2] % characters.size();
    for (std::size_t k = first; k < characters.size() && k < first + length; ++k)
      entry += *characters[k];
  } else {
    for (std::size_t k = 0; k < characters.size(); ++k)
      (k < length ? entry : text) += *characters[k];
  }
  if (entry.empty() || text.empty()) return 0;

  const std::optional<Texts> texts = index(held(text), chosen).texts;
  FUZZ_CHECK(texts.has_value());
  // Every character in its code page's own spelling: the spelling that reads back as it.
  const std::string decoded = utf8(codepage.iconv, text);
  if (const std::optional<std::string> own = toCharset(codepage.iconv, decoded))
    FUZZ_CHECK(texts->all() == *own);
  FUZZ_CHECK(utf8(codepage.iconv, texts->all()) == decoded);

  std::vector<std::size_t> expected;
  const std::string wanted = utf8(codepage.iconv, entry);
  const std::vector<std::string> lines = linesOf(decoded);
  // U+FFFD stands for bytes that were not text, and an entry that holds it finds nothing.
  if (wanted.find("\uFFFD") == std::string::npos)
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (body(lines[i]).find(wanted) != std::string::npos) expected.push_back(i);

  // As the query loop searches: the entry in its code page's spelling; one with a line break
  // is in no line.
  std::vector<std::size_t> got;
  const std::optional<std::string> spelled = chosen.encode(wanted);
  FUZZ_CHECK(spelled.has_value() == (wanted.find("\uFFFD") == std::string::npos));
  if (spelled && spelled->find_first_of("\r\n") == std::string::npos) {
    const Needle needle = prepare(*spelled, rarityOf(texts->all()), chosen);
    got = numbers(*texts, exactHits(*texts, needle));
    // The vector scan and the scalar search meet the same occurrences, one after another.
    for (std::size_t at = 0;;) {
      const std::size_t next = find(texts->all(), needle, at);
      FUZZ_CHECK(findScalar(texts->all(), needle, at) == next);
      if (next == std::string_view::npos) break;
      std::size_t known = next;
      for (at = next + 1;
           at < texts->all().size() && !chosen.startsCharacter(texts->all(), at, known);)
        ++at;
      if (at >= texts->all().size()) break;
    }
  }
  FUZZ_CHECK(got == expected);

  // Loosely: a line is a hit exactly when its folded text holds the folded entry.
  const std::u32string folded = tessivar::folded(wanted);
  if (folded.empty() || folded.find(U'\uFFFD') != std::u32string::npos) return 0;
  expected.clear();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (tessivar::folded(body(lines[i])).find(folded) != std::u32string::npos)
      expected.push_back(i);
  FUZZ_CHECK(numbers(*texts, looseHits(*texts, rarityOf(texts->all()), folded)) == expected);
  return 0;
}
