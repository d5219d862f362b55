#include "platform/history_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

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

// Takes the lock (flock) on the file open at `fd`, trying without blocking every few
// milliseconds until `deadline`, as flock() itself has no time limit. kHeld, kBusy when another
// holds it still at the deadline, kNone when the file system has no locks.
enum class Lock { kHeld, kBusy, kNone };
Lock lock(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::kHeld;
    if (errno != EWOULDBLOCK && errno != EINTR) return Lock::kNone;
    if (std::chrono::steady_clock::now() >= deadline) return Lock::kBusy;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The history file at `path` opened as openToAppend() opens it, and locked (flock) against the
// appends and cuts of other runs, which lock it too; -1 when it can't be opened. A cut renames a
// new file over the one it holds locked, so a run that waited for that lock may hold a file no
// longer in place: it opens the one in place and waits again, as often as other runs cut the file
// meanwhile (each time one of them has done its append), until `wait` has run out since the
// first try; then `busy` is set and the file is returned unlocked. A file system that has no
// locks is written unlocked, and cut back.
int openLocked(const std::string& path, std::chrono::milliseconds wait, bool& busy) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  busy = false;
  for (;;) {
    const int fd = openToAppend(path);
    if (fd < 0) return -1;
    const Lock locked = lock(fd, deadline);
    busy = locked == Lock::kBusy;
    if (locked != Lock::kHeld) return fd;
    struct stat held, named;
    if (::fstat(fd, &held) != 0) return fd;
    // A file removed meanwhile (by hand) is made anew by the next open; where the place can't be
    // looked at, the file held is taken.
    if (::stat(path.c_str(), &named) == 0) {
      if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) return fd;
    } else if (errno != ENOENT) {
      return fd;
    }
    ::close(fd);
  }
}

// The bytes of the file open at `fd`, read from its start; nullopt when a read fails.
std::optional<std::string> readAll(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// Puts a file of only the last `most` entries in the place of the history file at `path`, open
// and locked at `held`, when it holds more: kDone, or kUncut when it holds more and stays so
// because the new file can't be made, or kUnread when the file can't be read. The lock is held
// until the new file is in place: no run appends to the file between its reading and its
// renaming.
Appended trim(const std::string& path, int held, std::size_t most) {
  const std::optional<std::string> bytes = readAll(held);
  if (!bytes) return Appended::kUnread;
  const std::vector<std::string_view> kept = lastLines(*bytes, most + 1);
  if (kept.size() <= most) return Appended::kDone;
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
  if (cut.fd < 0) return Appended::kUncut;
  // The history keeps the mode it had (a reader may have made it 0644), not mkstemp's.
  struct stat info;
  if (::fstat(held, &info) == 0) ::fchmod(cut.fd, info.st_mode & 07777);
  if (writeAll(cut.fd, lines) && ::rename(temporary.c_str(), place.c_str()) == 0)
    return Appended::kDone;
  ::unlink(temporary.c_str());
  return Appended::kUncut;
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

Appended appendHistory(const std::string& path, std::string_view entry, std::size_t most,
                       std::chrono::milliseconds wait) {
  bool busy = false;
  const Fd file(openLocked(path, wait, busy));
  if (file.fd < 0) return Appended::kFailed;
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
  // One write: appends of a run that holds no lock (an older one) don't come between its bytes.
  if (!writeAll(file.fd, line)) return Appended::kFailed;
  if (busy) return Appended::kUnlocked;
  return trim(path, file.fd, most);
}

}  // namespace tessivar
