#include "anthology/read.h"

namespace tessivar {
namespace {

constexpr std::string_view kPreambleRule = "================================================\n";

// Leaves out a byte-order mark at the start of `file`, in the code page's spelling of U+FEFF.
void skipByteOrderMark(File& file, const Codepage& codepage) {
  const std::optional<std::string> mark = codepage.encode("\uFEFF");
  if (mark && !mark->empty() && file.bytes().starts_with(*mark)) {
    file.data += mark->size();
    file.size -= mark->size();
  }
}

}  // namespace

std::optional<Texts> index(File file, const Codepage& codepage) {
  skipByteOrderMark(file, codepage);
  Texts texts{codepage,
              File{},
              codepage.encode(kHeadingMark).value_or(""),
              codepage.encode(kTitleMark).value_or(""),
              {}};
  std::vector<std::size_t> respelled;
  if (codepage.check(file.bytes(), texts.heading, texts.headings, respelled) !=
      std::string_view::npos)
    return std::nullopt;
  for (const std::size_t at : respelled) {
    char* const p = writable(file, at, 2);
    if (p == nullptr) return std::nullopt;
    codepage.respell(p);
  }
  texts.file = std::move(file);
  return texts;
}

void failed(const std::string& fn, Console& console) {
  write(console, "文件错误，没有找到");
  write(console, argumentText(fn));
  write(console, ",或者编码/内容有误！\n");
}

std::optional<Texts> read(const std::string& fn, const Codepage& codepage, Console& console) {
  Loaded loaded = load(fn);
  std::optional<Texts> texts;
  if (loaded.file) texts = index(std::move(*loaded.file), codepage);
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
