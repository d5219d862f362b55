#include "platform/history_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fd_posix.h"
#include "platform/file.h"

namespace tessivar {
namespace {

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd;
  explicit Fd(int fd) : fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool regular(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The history file opened for appending (and for reading its last byte), made (0600) when it is
// missing; -1 when it can't be, or is no regular file. Without O_NONBLOCK, a FIFO in its place
// would wait for a reader.
int openToAppend(const std::string& path) {
  const int fd =
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd >= 0 && !regular(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The history file at `path`, read whole; nullopt when it is missing (`missing` then set), can't
// be read, or is no regular file.
std::optional<File> contents(const std::string& path, bool& missing) {
  Loaded loaded = load(path);
  missing = !loaded.file && loaded.error == LoadError::kMissing;
  return std::move(loaded.file);
}

// The lines of `bytes` that are not empty, the last `most` of them, oldest first.
std::vector<std::string_view> lastLines(std::string_view bytes, std::size_t most) {
  std::vector<std::string_view> lines;
  std::size_t end = bytes.size();
  while (end > 0 && lines.size() < most) {
    const std::size_t at = bytes.rfind('\n', end - 1);
    const std::size_t start = at == std::string_view::npos ? 0 : at + 1;
    if (start < end) lines.push_back(bytes.substr(start, end - start));
    end = at == std::string_view::npos ? 0 : at;
  }
  return {lines.rbegin(), lines.rend()};
}

// Puts a file of only the last `most` entries in the place of the history file at `path`, when
// it holds more. Another run's entry appended between the reading and the renaming is lost: runs
// at once are rare, and a file cut in place could be left half written.
void trim(const std::string& path, std::size_t most) {
  bool missing = false;
  const std::optional<File> file = contents(path, missing);
  if (!file) return;
  const std::vector<std::string_view> kept = lastLines(file->bytes(), most + 1);
  if (kept.size() <= most) return;
  std::string lines;
  for (auto line = kept.begin() + 1; line != kept.end(); ++line) {
    lines.append(*line);
    lines += '\n';
  }
  // A link to the history (kept with the reader's other files, say) stays a link: the file it
  // leads to is replaced.
  std::string place = path;
  if (char* const real = ::realpath(path.c_str(), nullptr)) {
    place = real;
    std::free(real);
  }
  // mkstemp makes the file in the history's own folder, so that rename() replaces
  // the history in one step.
  std::string temporary = place + ".XXXXXX";
  const Fd cut(::mkostemp(temporary.data(), O_CLOEXEC));
  if (cut.fd < 0) return;
  // The history keeps the mode it had (a reader may have made it 0644), not mkstemp's.
  struct stat info;
  if (::stat(place.c_str(), &info) == 0) ::fchmod(cut.fd, info.st_mode & 07777);
  if (!writeAll(cut.fd, lines) || ::rename(temporary.c_str(), place.c_str()) != 0)
    ::unlink(temporary.c_str());
}

}  // namespace

std::optional<std::vector<std::string>> readHistory(const std::string& path, std::size_t most) {
  bool missing = false;
  const std::optional<File> file = contents(path, missing);
  if (!file) {
    if (missing) return std::vector<std::string>{};
    return std::nullopt;
  }
  std::vector<std::string> entries;
  for (const std::string_view line : lastLines(file->bytes(), most)) entries.emplace_back(line);
  return entries;
}

bool readyHistory(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) continue;
    // mkdir fails on a folder that is there but that the user may not write in (EACCES, EROFS)
    // before it looks whether it is there.
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  const Fd file(openToAppend(path));
  return file.fd >= 0;
}

bool appendHistory(const std::string& path, std::string_view entry, std::size_t most) {
  {
    const Fd file(openToAppend(path));
    if (file.fd < 0) return false;
    std::string line;
    // A last line left without its break (by an editor, or a run killed while writing) stays a
    // line of its own.
    struct stat info;
    char last = '\n';
    if (::fstat(file.fd, &info) == 0 && info.st_size > 0 &&
        ::pread(file.fd, &last, 1, info.st_size - 1) != 1)
      last = '\n';
    if (last != '\n') line += '\n';
    line.append(entry);
    line += '\n';
    // One write: appends of other runs at the same time don't come between its bytes.
    if (!writeAll(file.fd, line)) return false;
  }
  trim(path, most);
  return true;
}

}  // namespace tessivar
