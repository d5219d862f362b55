#include <windows.h>

#include <memory>
#include <string>

#include "platform/file.h"

namespace tessivar {
namespace {

constexpr DWORD kPiece = 1 << 20;

std::wstring wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

struct Closer {
  HANDLE handle;
  ~Closer() { CloseHandle(handle); }
};

}  // namespace

bool readFile(const std::string& path, const std::function<bool(std::uint64_t size)>& start,
              const std::function<bool(std::string_view piece)>& take) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  Closer closer{file};
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) return false;
  if (!start(static_cast<std::uint64_t>(size.QuadPart))) return false;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, buffer.get(), kPiece, &n, nullptr)) return false;
    if (n == 0) return true;
    if (!take(std::string_view(buffer.get(), n))) return false;
  }
}

}  // namespace tessivar
