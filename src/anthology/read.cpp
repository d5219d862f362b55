#include "anthology/read.h"

#include "platform/codepage.h"

namespace tessivar {
namespace {

constexpr std::string_view kPreambleRule = "================================================\n";

}  // namespace

std::optional<Texts> index(File file) {
  Texts texts;
  texts.heading = encode(kHeadingMark).value_or("");
  texts.title = encode(kTitleMark).value_or("");
  if (!check(file.data, file.size, texts.heading, texts.headings)) return std::nullopt;
  texts.file = std::move(file);
  return texts;
}

void failed(const std::string& fn, Console& console) {
  write(console, "文件错误，没有找到");
  write(console, fn);
  write(console, ",或者编码/内容有误！\n");
}

Texts read(const std::string& fn, Console& console) {
  std::optional<File> file = load(fn, rewrites());
  std::optional<Texts> texts;
  if (file) texts = index(std::move(*file));
  if (texts && !shrunk()) {
    const std::size_t preamble =
        texts->headings.empty() ? texts->all().size() : texts->headings.front();
    writeText(console, texts->all().substr(0, preamble));
    write(console, kPreambleRule);
    if (flush(console) && !shrunk()) return std::move(*texts);
  }
  failed(fn, console);
  return Texts{};
}

}  // namespace tessivar
