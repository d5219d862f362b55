// Files read whole into a buffer of their own: a mapping would keep an editor from saving the
// file while the program runs.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/file.h"
#include "platform/wide_win32.h"

namespace tessivar {
namespace {

constexpr DWORD kPiece = 1 << 20;

struct Closer {
  HANDLE handle;
  ~Closer() { CloseHandle(handle); }
};

}  // namespace

std::optional<File> load(const std::string& path, bool) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  const HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  Closer closer{handle};
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) return std::nullopt;
  File file;
  file.size = static_cast<std::size_t>(size.QuadPart);
  file.data = static_cast<char*>(std::malloc(file.size + 1));
  if (file.data == nullptr) return std::nullopt;
  file.hold = std::shared_ptr<void>(file.data, std::free);
  for (std::size_t done = 0; done < file.size;) {
    DWORD n = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(kPiece, file.size - done));
    if (!ReadFile(handle, file.data + done, want, &n, nullptr) || n == 0) return std::nullopt;
    done += n;
  }
  return file;
}

bool shrunk() { return false; }

}  // namespace tessivar
