#include "anthology/read.h"

#include <algorithm>

#include "anthology/poems.h"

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
  // Most files downloaded today are UTF-8, Notepad's with a byte-order mark: a file that starts
  // with the mark is taken to be UTF-8 whatever follows it.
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
