#include "anthology/read.h"

#include <algorithm>

#include "anthology/poems.h"
#include "text/utf16.h"

namespace tessivar {
namespace {

Read failed(ReadError why, std::size_t at = 0) { return Read{std::nullopt, Failure{why, at}}; }

// The code pages that a file which is not text in the one asked for is tried in, for the hint,
// in the order in which being valid there says most. UTF-8 first: text in another code page is
// seldom valid UTF-8 by chance. GBK before Big5: a Big5 text is hardly ever valid GBK, whose
// pairs leave out Big5's commonest characters and its punctuation (一 A440, 人 A448, ， A141),
// while a short GBK text often is valid Big5 (this program's sample anthology is). Big5 before
// CP950, as glibc reads the same pairs of bytes as both (13,911 of them). GB18030 last: it reads
// every pair of its ranges (23,940, GBK 21,791) and so nearly any Big5 file.
constexpr std::string_view kOthers[] = {"utf-8", "gbk", "big5", "cp950", "gb18030"};

// Notes in `failure` the code page other than `asked` that `bytes`, the whole file, look like
// being in, if any. One pass over the file for each code page tried.
void hint(Failure& failure, std::string_view bytes, const Codepage& asked) {
  std::vector<std::string> tried = {asked.name()};
  // Whether the file looks like `option`'s code page: valid there throughout, unless `marked`,
  // a byte-order mark that says so.
  const auto looks = [&](std::string_view option, bool marked) {
    const std::optional<Codepage> other = codepageNamed(option);
    // On Windows, Big5 and CP950 are one code page, tried once.
    if (!other || !other->converts() ||
        std::find(tried.begin(), tried.end(), other->name()) != tried.end())
      return false;
    tried.push_back(other->name());
    std::vector<std::size_t> marks, respelled;
    if (!marked && other->check(bytes, "", marks, respelled) != std::string_view::npos)
      return false;
    failure.looksLike = other->name();
    failure.option = option;
    return true;
  };
  // Most files downloaded today are UTF-8, Notepad's with a byte-order mark, and older Notepads
  // saved "Unicode" as UTF-16 with one: a file that starts with a mark is taken to be in its
  // code page whatever follows it.
  if ((bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) && looks("utf-16", true))
    return;
  if (bytes.starts_with("\xEF\xBB\xBF") && looks("utf-8", true)) return;
  for (const std::string_view option : kOthers)
    if (looks(option, false)) return;
}

// Leaves out a byte-order mark at the start of `file`, in the code page's spelling of U+FEFF;
// returns how many bytes it took.
std::size_t skipByteOrderMark(File& file, const Codepage& codepage) {
  const std::optional<std::string> mark = codepage.encode("\uFEFF");
  if (!mark || mark->empty() || !file.bytes().starts_with(*mark)) return 0;
  file.data += mark->size();
  file.size -= mark->size();
  return mark->size();
}

// The text of `file`, UTF-16, as UTF-8 in a buffer of its own, or why there is none: it is not
// valid UTF-16, or no memory can be had for its text. Little-endian unless its byte-order mark
// says big-endian (FE FF); the mark comes out as UTF-8's, which index() then leaves out as it
// leaves out any.
struct Converted {
  std::optional<File> file;
  Failure failure;
};
Converted fromUtf16(const File& file, const Codepage& codepage) {
  const std::string_view bytes = file.bytes();
  const bool bigEndian = bytes.starts_with("\xFE\xFF");
  const Utf16Measure measure = measureUtf16(bytes, bigEndian);
  if (measure.invalid != std::string_view::npos) {
    Converted invalid{std::nullopt, Failure{ReadError::kInvalid, measure.invalid}};
    hint(invalid.failure, bytes, codepage);
    return invalid;
  }
  Converted converted{buffer(measure.utf8), Failure{ReadError::kUnreadable}};
  // The mapping may be rewritten between the two reads: the copy is what the second gave, which
  // index() checks as UTF-8 like any text.
  if (converted.file)
    converted.file->size = utf16ToUtf8(bytes, bigEndian, converted.file->data, measure.utf8);
  return converted;
}

}  // namespace

Read index(File file, const Codepage& codepage) {
  if (codepage.isUtf16()) {
    Converted converted = fromUtf16(file, codepage);
    if (!converted.file) return Read{std::nullopt, converted.failure};
    // Pages cut off while they were read read as zero bytes (read() asks the same of the other
    // code pages' text, which is the file's own); the copy in UTF-8 can't shrink.
    if (shrunk(file)) return failed(ReadError::kShrunk);
    file = std::move(*converted.file);
  }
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
    // The reader who forgot -e, or named the wrong code page, is told which one reads the file.
    hint(invalid.failure, bytes, codepage);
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
