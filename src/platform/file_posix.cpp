// Files mapped read-only, their descriptors kept open so that a file cut short under the program
// is noticed before its text is shown. A read of a mapped page past the file's new end raises
// SIGBUS; the handler here puts zero pages in the place of the rest of that mapping, so that the
// read goes on, and notes that the file has shrunk. Any other SIGBUS takes its default action.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace tessivar {
namespace {

// The live mappings, for the signal handler to tell a fault in one of them from any other.
// Slots are claimed and released with atomics, so that the handler never sees half a range.
constexpr std::size_t kSlots = 64;
struct Range {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<int> fd{-1};
  std::atomic<bool> faulted{false};
};
Range live[kSlots];
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler reads them");

// Taken before the handler is installed: sysconf is not async-signal-safe.
std::uintptr_t page = 0;

Range* rangeOf(std::uintptr_t at) {
  for (Range& range : live) {
    const std::uintptr_t start = range.start.load(), end = range.end.load();
    if (start != 0 && at >= start && at < end) return &range;
  }
  return nullptr;
}

void onBus(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  // Only a read past the end of a file of ours (BUS_ADRERR) is handled; a SIGBUS sent by
  // another process, or any other fault, is not ours to swallow.
  if (info->si_code == BUS_ADRERR) {
    if (Range* const range = rangeOf(reinterpret_cast<std::uintptr_t>(info->si_addr))) {
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(info->si_addr);
      const std::uintptr_t from = at - at % page, end = range->end.load();
      // Writable, for a fault in a write (a second spelling rewritten): these pages are
      // anonymous, and nothing reaches the file.
      if (::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
        range->faulted.store(true);
        errno = saved;
        return;  // the faulting read runs again, on a zero page
      }
    }
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered, with its default action, once the handler returns
  errno = saved;
}

void watch() {
  static const bool installed = [] {
    page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onBus;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  (void)installed;
}

Range* claim(std::uintptr_t start, std::uintptr_t end, int fd) {
  for (Range& range : live) {
    std::uintptr_t free = 0;
    if (range.start.compare_exchange_strong(free, start)) {
      range.fd.store(fd);
      range.faulted.store(false);
      range.end.store(end);
      return &range;
    }
  }
  return nullptr;
}

LoadError why(int error) {
  return error == ENOENT || error == ENOTDIR ? LoadError::kMissing : LoadError::kUnreadable;
}

}  // namespace

Loaded load(const std::string& path) {
  Loaded loaded;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    loaded.error = why(errno);
    return loaded;
  }
  struct stat info;
  const bool known = ::fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    loaded.error = known ? LoadError::kNotRegular : LoadError::kUnreadable;
    ::close(fd);
    return loaded;
  }
  // A file whose size says 0 may still hold bytes (those of /proc are made as they are read), and
  // one that can't be mapped (those of /sys) may still be read: both are read to their end.
  // Of a file that says its size, no more than that is read, as no more would be mapped.
  const auto readWhole = [&] {
    const std::size_t most =
        info.st_size == 0 ? kMostUnsized : static_cast<std::size_t>(info.st_size);
    loaded.file = readToEnd(
        [fd](char* into, std::size_t room) -> std::ptrdiff_t {
          ssize_t n;
          do n = ::read(fd, into, room);
          while (n < 0 && errno == EINTR);
          return n;
        },
        most);
    ::close(fd);
    loaded.error = LoadError::kUnreadable;
    return loaded;
  };
  if (info.st_size == 0) return readWhole();
  const auto size = static_cast<std::size_t>(info.st_size);
  // The pages are in the page cache once the file has been read: populating the mapping up front
  // costs 3 ms for 54 MB, taking each page's fault on first touch ten times that.
  void* const data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  loaded.error = LoadError::kUnreadable;
  if (data == MAP_FAILED) return readWhole();
  watch();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  Range* const range = claim(start, start + size, fd);
  if (range == nullptr) {  // more files at once than the handler watches
    ::munmap(data, size);
    ::close(fd);
    return loaded;
  }
  File file;
  file.data = static_cast<char*>(data);
  file.size = size;
  file.hold = std::shared_ptr<void>(data, [size, range](void* p) {
    const int fd = range->fd.exchange(-1);
    range->end.store(0);
    range->start.store(0);
    ::munmap(p, size);
    ::close(fd);
  });
  loaded.file = std::move(file);
  return loaded;
}

char* writable(File& file, std::size_t at, std::size_t n) {
  char* const p = file.data + at;
  const auto from = reinterpret_cast<std::uintptr_t>(p);
  if (rangeOf(from) == nullptr) return p;  // a buffer of its own
  const std::uintptr_t first = from - from % page;
  if (::mprotect(reinterpret_cast<void*>(first), from + n - first, PROT_READ | PROT_WRITE) != 0)
    return nullptr;
  return p;
}

void sealed(File& file) {
  const auto start = reinterpret_cast<std::uintptr_t>(file.data);
  const Range* const range = rangeOf(start);
  if (range == nullptr) return;
  const std::uintptr_t from = range->start.load();
  ::mprotect(reinterpret_cast<void*>(from), range->end.load() - from, PROT_READ);
}

bool shrunk(const File& file) {
  if (file.size == 0) return false;
  const Range* const range = rangeOf(reinterpret_cast<std::uintptr_t>(file.data));
  if (range == nullptr) return false;
  if (range->faulted.load()) return true;
  struct stat info;
  const std::uintptr_t end = range->end.load();
  return ::fstat(range->fd.load(), &info) != 0 ||
         static_cast<std::uintptr_t>(info.st_size) < end - range->start.load();
}

bool present(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::optional<ConfigPlace> configPlace() {
  const auto set = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
  };
  if (std::string named = set("TESSIVAR_CONFIG"); !named.empty()) return ConfigPlace{named, true};
  // A relative XDG_CONFIG_HOME is to be ignored, as the XDG base directories say.
  if (const std::string xdg = set("XDG_CONFIG_HOME"); !xdg.empty() && xdg[0] == '/')
    return ConfigPlace{xdg + "/tessivar/config", false};
  if (const std::string home = set("HOME"); !home.empty())
    return ConfigPlace{home + "/.config/tessivar/config", false};
  return std::nullopt;
}

std::optional<std::string> historyPlace() {
  // Relative places are ignored, as for XDG_CONFIG_HOME in configPlace().
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::string(xdg) + "/tessivar/history";
  // A relative HOME would scatter the history over the folders the program is run in.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.local/state/tessivar/history";
  return std::nullopt;
}

}  // namespace tessivar
