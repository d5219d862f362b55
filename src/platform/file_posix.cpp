// Files mapped read-only. A mapped file that shrinks under the program would raise SIGBUS on the
// next read of a page past its new end; the handler here puts zero pages in the place of the
// rest of the mapping, so that the read goes on, and notes that the file has shrunk.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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
};
Range live[kSlots];
volatile sig_atomic_t changed = 0;

void onBus(int signal, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Range& range : live) {
    const std::uintptr_t start = range.start.load(), end = range.end.load();
    if (at < start || at >= end) continue;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = at - at % page;
    if (::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ | PROT_WRITE,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
      break;
    changed = 1;
    return;  // the faulting read runs again, on a zero page
  }
  // Not a file of ours: the default action, when the fault comes again.
  ::signal(signal, SIG_DFL);
}

void watch() {
  static const bool installed = [] {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onBus;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  (void)installed;
}

Range* claim(std::uintptr_t start, std::uintptr_t end) {
  for (Range& range : live) {
    std::uintptr_t free = 0;
    if (range.start.compare_exchange_strong(free, start)) {
      range.end.store(end);
      return &range;
    }
  }
  return nullptr;
}

struct Closer {
  int fd;
  ~Closer() { ::close(fd); }
};

}  // namespace

std::optional<File> load(const std::string& path, bool writable) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Closer closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  File file;
  if (info.st_size == 0) return file;
  const auto size = static_cast<std::size_t>(info.st_size);
  // The pages are in the page cache once the file has been read: populating the mapping up front
  // costs 3 ms for 54 MB, taking each page's fault on first touch ten times that.
  const int rights = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  void* const data = ::mmap(nullptr, size, rights, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (data == MAP_FAILED) return std::nullopt;
  watch();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  Range* const range = claim(start, start + size);
  if (range == nullptr) {  // more files at once than the handler watches
    ::munmap(data, size);
    return std::nullopt;
  }
  file.data = static_cast<char*>(data);
  file.size = size;
  file.hold = std::shared_ptr<void>(data, [size, range](void* p) {
    range->end.store(0);
    range->start.store(0);
    ::munmap(p, size);
  });
  return file;
}

bool shrunk() { return changed != 0; }

}  // namespace tessivar
