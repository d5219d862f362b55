#include "anthology/read.h"

#include "anthology/poems.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

Read failed(ReadError why, std::size_t at = 0) { return Read{std::nullopt, Failure{why, at}}; }

// Leaves out a byte-order mark at the start of `file`, in the code page's spelling of U+FEFF;
// returns how many bytes it took.
std::size_t skipByteOrderMark(File& file, const Codepage& codepage) {
  const std::optional<std::string> mark = codepage.encode("\uFEFF");
  if (!mark || mark->empty() || !file.bytes().starts_with(*mark)) return 0;
  file.data += mark->size();
  file.size -= mark->size();
  return mark->size();
}

}  // namespace

Read index(File file, const Codepage& codepage) {
  const std::string_view bytes = file.bytes();
  const std::size_t skipped = skipByteOrderMark(file, codepage);
  Texts texts{codepage,
              File{},
              codepage.encode(kHeadingMark).value_or(""),
              codepage.encode(kTitleMark).value_or(""),
              codepage.encode(kTitleEndMark).value_or(""),
              {}};
  std::vector<std::size_t> respelled;
  if (const std::size_t at = codepage.check(file.bytes(), texts.heading, texts.headings, respelled);
      at != std::string_view::npos) {
    Read invalid = failed(ReadError::kInvalid, skipped + at);
    // Most files downloaded today are UTF-8, Notepad's with a byte-order mark: the reader who
    // forgot -e is told so. A file that starts with the mark is taken to be UTF-8 whatever follows
    // it.
    invalid.failure.looksUtf8 =
        !codepage.isUtf8() && (bytes.starts_with("\xEF\xBB\xBF") || validUtf8(bytes));
    return invalid;
  }
  if (!respelled.empty()) {
    // One change of rights over the span that holds them all: one per character took 1.4 s for
    // a 20 MB file with one on every line, and split the mapping into as many regions. Only the
    // pages written are copied.
    const std::size_t first = respelled.front(), end = respelled.back() + 2;
    char* const p = writable(file, first, end - first);
    if (p == nullptr) return failed(ReadError::kUnreadable);
    for (const std::size_t at : respelled) codepage.respell(p + (at - first));
    sealed(file);
  }
  texts.file = std::move(file);
  return Read{std::move(texts), {}};
}

Read read(const std::string& fn, const Codepage& codepage) {
  if (!codepage.converts()) return failed(ReadError::kUnconvertible);
  Loaded loaded = load(fn);
  if (!loaded.file) {
    switch (loaded.error) {
      case LoadError::kMissing:
        return failed(ReadError::kMissing);
      case LoadError::kNotRegular:
        return failed(ReadError::kNotRegular);
      case LoadError::kUnreadable:
        return failed(ReadError::kUnreadable);
    }
  }
  Read read = index(std::move(*loaded.file), codepage);
  // Pages cut off while they were checked read as zero bytes: what was checked is not the file.
  if (read.texts && shrunk(read.texts->file)) return failed(ReadError::kShrunk);
  return read;
}

}  // namespace tessivar
