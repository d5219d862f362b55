#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file.h"

namespace tessivar {
namespace {

// Large enough that system calls cost nothing measurable, small enough to stay in cache.
constexpr std::size_t kPiece = 1 << 20;

struct Closer {
  int fd;
  ~Closer() { ::close(fd); }
};

}  // namespace

bool readFile(const std::string& path, const std::function<bool(std::uint64_t size)>& start,
              const std::function<bool(std::string_view piece)>& take) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Closer closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (!start(static_cast<std::uint64_t>(info.st_size))) return false;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kPiece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!take(std::string_view(buffer.get(), static_cast<std::size_t>(n)))) return false;
  }
}

}  // namespace tessivar
