#include "anthology/read.h"

#include "platform/codepage.h"

namespace tessivar {
namespace {

constexpr std::string_view kPreambleRule = "================================================\n";

// Leaves out a byte-order mark at the start of `file`, in the code page's spelling of U+FEFF.
void skipByteOrderMark(File& file) {
  const std::optional<std::string> mark = encode("\uFEFF");
  if (mark && !mark->empty() && file.bytes().starts_with(*mark)) {
    file.data += mark->size();
    file.size -= mark->size();
  }
}

}  // namespace

std::optional<Texts> index(File file) {
  skipByteOrderMark(file);
  Texts texts;
  texts.heading = encode(kHeadingMark).value_or("");
  texts.title = encode(kTitleMark).value_or("");
  std::vector<std::size_t> respelled;
  if (!check(file.bytes(), texts.heading, texts.headings, respelled)) return std::nullopt;
  if (!respelled.empty()) {
    // One change of rights over the span that holds them all: one per character took 1.4 s for
    // a 20 MB file with one on every line, and split the mapping into as many regions. Only the
    // pages written are copied.
    const std::size_t first = respelled.front(), end = respelled.back() + 2;
    char* const p = writable(file, first, end - first);
    if (p == nullptr) return std::nullopt;
    for (const std::size_t at : respelled) respell(p + (at - first));
    sealed(file);
  }
  texts.file = std::move(file);
  return texts;
}

void failed(const std::string& fn, Console& console) {
  write(console, "文件错误，没有找到");
  write(console, argumentText(fn));
  write(console, ",或者编码/内容有误！\n");
}

std::optional<Texts> read(const std::string& fn, Console& console) {
  Loaded loaded = load(fn);
  std::optional<Texts> texts;
  if (loaded.file) texts = index(std::move(*loaded.file));
  if (texts && !shrunk(texts->file)) {
    const std::size_t preamble =
        texts->headings.empty() ? texts->all().size() : texts->headings.front();
    writeText(console, texts->all().substr(0, preamble));
    write(console, kPreambleRule);
    if (flush(console) && !shrunk(texts->file)) return texts;
  }
  failed(fn, console);
  return std::nullopt;
}

}  // namespace tessivar
