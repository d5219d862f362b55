#include "anthology/read.h"

#include <cstring>
#include <limits>

#include "platform/codepage.h"
#include "platform/file.h"

namespace tessivar {
namespace {

constexpr std::string_view kPreambleRule = "================================================\n";
constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();

// Builds the line list from decoded pieces. The text buffer is sized once for the whole file
// and the raw bytes pass through in pieces, so the file and its text are never both whole in
// memory. Pages of the buffer beyond the decoded text are never touched, and the unused tail is
// given back at the end.
struct Builder {
  Texts texts;
  std::uint64_t expected = 0;  // the file's size, as announced
  std::uint64_t taken = 0;     // bytes of the file seen so far
  Decoding decoding;
  std::size_t done = 0;  // text[0, done) is decoded

  bool start(std::uint64_t size) {
    // A break of two bytes becomes one, so the text is at least half the file.
    if (size / 2 > kMaxText) return false;
    expected = size;
    texts.text.reset(static_cast<char*>(std::malloc(decodedBound(size))));
    // Room for a line per 16 bytes, more than real anthologies hold (one per 25): reserved,
    // not touched, and so growing the list never copies it.
    texts.starts.reserve(size / 16 + 2);
    return texts.text != nullptr;
  }

  bool take(std::string_view piece) {
    taken += piece.size();
    if (taken > expected) return false;  // the file grew while being read
    char* const base = texts.text.get();
    const std::size_t lines = texts.size();
    char* const end = decode(decoding, piece, base, base + done, texts.starts);
    if (end == nullptr || static_cast<std::size_t>(end - base) > kMaxText) return false;
    for (std::size_t i = lines; i < texts.size(); ++i)
      if (isHeading(texts.line(i))) texts.headings.push_back(static_cast<std::uint32_t>(i));
    done = static_cast<std::size_t>(end - base);
    return true;
  }

  bool finish() {
    if (!finished(decoding)) return false;
    if (done > texts.starts.back()) {  // a last line without LF
      texts.starts.push_back(static_cast<std::uint32_t>(done));
      if (isHeading(texts.line(texts.size() - 1)))
        texts.headings.push_back(static_cast<std::uint32_t>(texts.size() - 1));
    }
    if (char* shrunk = static_cast<char*>(std::realloc(texts.text.get(), done + 1))) {
      texts.text.release();
      texts.text.reset(shrunk);
    }
    return true;
  }
};

}  // namespace

Texts read(const std::string& fn, Console& console) {
  Builder builder;
  const bool loaded = readFile(
      fn, [&](std::uint64_t size) { return builder.start(size); },
      [&](std::string_view piece) { return builder.take(piece); });
  if (loaded && builder.finish()) {
    const Texts& texts = builder.texts;
    const std::size_t preamble =
        texts.headings.empty() ? texts.all().size() : texts.starts[texts.headings.front()];
    write(console, texts.all().substr(0, preamble));
    write(console, kPreambleRule);
    if (flush(console)) return std::move(builder.texts);
  }
  write(console, "文件错误，没有找到");
  write(console, fn);
  write(console, ",或者编码/内容有误！\n");
  return Texts{};
}

}  // namespace tessivar
