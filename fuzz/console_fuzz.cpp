// Writing long text to the console in every code page: writeText() hands it to the device in
// pieces of at most 64 KiB (and the LF of a CR LF), each of whole characters, never a line break
// split, and the pieces join to the text; shown, they make iconv's decoding with every line break
// one LF. The text is a pattern repeated to between 60000 and 200000 bytes, so that lines
// without a break run over 64 KiB (a UTF-8 line of 30000 明 once stopped the program).
//
// Byte 0 picks the code page, bytes 1 and 2 the text's length; each further byte is a character
// of the code page's alphabet (codepages.h), the pattern.
#include <cstdint>
#include <string>
#include <vector>

#include "codepages.h"
#include "dialogue/start.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessivar;
  using namespace tessivar::fuzzing;
  if (size < 4) return 0;
  const Encoding& codepage = pick(data[0]);
  const std::size_t length = 60000 + (data[1] | data[2] << 8) % 140000;
  std::string pattern;
  for (std::size_t k = 3; k < size; ++k)
    pattern += codepage.alphabet[data[k] % codepage.alphabet.size()];
  std::string text;
  while (text.size() < length) text += pattern;

  std::vector<std::string> pieces;
  std::string shown;
  Console console;
  console.fromUtf8 = [](std::string_view utf8, std::string& out) { out.append(utf8); };
  tell(console, codepageOf(codepage));
  console.text.toUtf8 = [&](std::string_view piece, std::string& out) {
    pieces.emplace_back(piece);
    const std::optional<std::string> utf8 = decode(codepage.iconv, piece);
    FUZZ_CHECK(utf8.has_value());  // whole characters
    out += *utf8;
  };
  console.put = [&](std::string_view bytes) {
    shown.append(bytes);
    return true;
  };
  writeText(console, text);
  FUZZ_CHECK(flush(console));

  std::string joined;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    FUZZ_CHECK(!pieces[k].empty() && pieces[k].size() <= (1u << 16) + 1);
    FUZZ_CHECK(!(pieces[k].ends_with('\r') && k + 1 < pieces.size() && pieces[k + 1][0] == '\n'));
    joined += pieces[k];
  }
  FUZZ_CHECK(joined == text);
  std::string expected;
  foldBreaks(*decode(codepage.iconv, text), expected, "\n");
  FUZZ_CHECK(shown == expected);
  return 0;
}
