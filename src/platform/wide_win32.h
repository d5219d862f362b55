// Text between a code page and UTF-16, for the Win32 files of the platform layer. Sequences that
// do not convert become the system's stand-in character, except in strictlyWide().
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tessivar {

inline std::wstring wide(std::string_view text, UINT codepage = CP_UTF8) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codepage, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codepage, 0, text.data(), size, out.data(), n);
  return out;
}

// `text` in `codepage` as UTF-16, or nothing when a byte sequence in it is not valid there.
inline std::wstring strictlyWide(std::string_view text, UINT codepage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), n);
  return out;
}

inline std::string narrow(std::wstring_view text, UINT codepage = CP_UTF8) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(codepage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codepage, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace tessivar
