// Loading arbitrary bytes: either the failure, with the message alone, or a line list whose
// lines are non-empty, hold no CR, end in LF but for the last, and join to iconv's decoding of
// the bytes with every line break made one LF. Also decodes the bytes in two pieces, cut where
// the first byte says, and compares with the whole.
#include <iconv.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "anthology/read.h"
#include "check.h"
#include "fixture.h"
#include "platform/codepage.h"

namespace {

using namespace tessivar;

std::optional<std::string> viaIconv(std::string_view bytes) {
  static iconv_t cd = iconv_open("UTF-8", "GBK");
  std::string out(bytes.size() * 3 + 8, '\0');
  char* src = const_cast<char*>(bytes.data());
  std::size_t left = bytes.size();
  char* dst = out.data();
  std::size_t room = out.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - room);
  std::string folded;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k] == '\r' && k + 1 < out.size() && out[k + 1] == '\n') ++k;
    folded += out[k] == '\r' ? '\n' : out[k];
  }
  return folded;
}

std::optional<std::string> inPieces(std::string_view bytes, std::size_t cut) {
  Decoding state;
  std::string out(decodedBound(bytes.size()), '\0');
  std::vector<std::uint32_t> ends;
  char* end = decode(state, bytes.substr(0, cut), out.data(), out.data(), ends);
  if (end != nullptr) end = decode(state, bytes.substr(cut), out.data(), end, ends);
  if (end == nullptr || !finished(state)) return std::nullopt;
  return std::string(out.data(), end);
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
  } else {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string_view line = texts.line(i);
      FUZZ_CHECK(!line.empty());
      FUZZ_CHECK(line.find('\r') == line.npos);
      const std::size_t lf = line.find('\n');
      FUZZ_CHECK(lf == line.npos || lf == line.size() - 1);
      FUZZ_CHECK(i + 1 == texts.size() || lf == line.size() - 1);
      joined += line;
    }
    FUZZ_CHECK(joined == *expected);
  }
  if (size > 0) FUZZ_CHECK(inPieces(bytes, data[0] % (size + 1)) == inPieces(bytes, size));
  return 0;
}
