// Writing to a POSIX file descriptor, shared by the console and the history file.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace tessivar {

// Writes all of `bytes` to `fd`, going on after a signal and after a short write. False when the
// descriptor takes no more.
inline bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace tessivar
