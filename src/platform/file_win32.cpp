// Files read whole into a buffer of their own: a mapping would keep an editor from saving the
// file while the program runs. The file is open only while it is read, and shared for reading,
// writing and deleting meanwhile, so that the program never stands in another's way.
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

LoadError why(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return LoadError::kMissing;
    default:
      return LoadError::kUnreadable;
  }
}

Loaded failed(LoadError error) {
  Loaded loaded;
  loaded.error = error;
  return loaded;
}

}  // namespace

Loaded load(const std::string& path) {
  // With FILE_FLAG_BACKUP_SEMANTICS a directory opens too, and is refused below as not a file.
  const HANDLE handle = CreateFileW(
      wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failed(why(GetLastError()));
  Closer closer{handle};
  // A device (NUL, CON, COM1) or a pipe is no anthology, and reading one might wait forever.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return failed(LoadError::kNotRegular);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return failed(LoadError::kUnreadable);
  Loaded loaded;
  if (size.QuadPart == 0) {
    loaded.file = readToEnd(
        [handle](char* into, std::size_t room) -> std::ptrdiff_t {
          DWORD n = 0;
          const auto want = static_cast<DWORD>(std::min<std::size_t>(kPiece, room));
          return ReadFile(handle, into, want, &n, nullptr) ? static_cast<std::ptrdiff_t>(n) : -1;
        },
        kMostUnsized);
    loaded.error = LoadError::kUnreadable;
    return loaded;
  }
  File file;
  file.size = static_cast<std::size_t>(size.QuadPart);
  file.data = static_cast<char*>(std::malloc(file.size + 1));
  if (file.data == nullptr) return failed(LoadError::kUnreadable);
  file.hold = std::shared_ptr<void>(file.data, std::free);
  for (std::size_t done = 0; done < file.size;) {
    DWORD n = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(kPiece, file.size - done));
    // A file that another program shortens meanwhile ends early: what was read is not the file.
    if (!ReadFile(handle, file.data + done, want, &n, nullptr) || n == 0)
      return failed(LoadError::kUnreadable);
    done += n;
  }
  loaded.file = std::move(file);
  return loaded;
}

char* writable(File& file, std::size_t at, std::size_t) { return file.data + at; }

void sealed(File&) {}

bool shrunk(const File&) { return false; }

bool present(const std::string& path) {
  // The attributes of a link itself, not of what it leads to.
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<ConfigPlace> configPlace() {
  // Read in UTF-16, so that any path survives, and passed on as UTF-8, as load() takes it.
  const auto set = [](const wchar_t* name) -> std::string {
    const wchar_t* value = _wgetenv(name);
    return value == nullptr ? "" : narrow(value, CP_UTF8);
  };
  if (std::string named = set(L"TESSIVAR_CONFIG"); !named.empty()) return ConfigPlace{named, true};
  if (const std::string appData = set(L"APPDATA"); !appData.empty())
    return ConfigPlace{appData + "\\tessivar\\config", false};
  return std::nullopt;
}

// The console keeps the entries typed (Up recalls them) only while the program runs.
std::optional<std::string> historyPlace() { return std::nullopt; }

}  // namespace tessivar
