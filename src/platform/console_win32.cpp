// The Windows console. At a console, text goes out through WriteConsoleW and comes in through
// ReadConsoleW, so that Chinese shows whatever the console's code page, and the console's own
// line editing and history serve the reader; the buffer holds UTF-8 until then. Redirected, it
// is bytes in the ANSI code page (the anthology's text as it is, when the program finds it in that
// code page), and output lines end with CR LF as Windows text does. Input that the ANSI code page
// can't decode is read as U+FFFD, so that it can never match part of a character.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console_line.h"
#include "platform/wide_win32.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr DWORD kColourMode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;

// ANSI code page bytes as UTF-16; a character that does not decode becomes U+FFFD. A line is
// decoded whole; only a line that holds something else than text is taken character by
// character, so that its text still comes through.
std::wstring fromAnsi(std::string_view bytes) {
  std::wstring out = strictlyWide(bytes, CP_ACP);
  if (!out.empty() || bytes.empty()) return out;
  const UINT acp = GetACP();
  std::size_t k = 0;
  while (k < bytes.size()) {
    std::size_t length = 1;
    if (acp == CP_UTF8)
      length = utf8Length(bytes.substr(k));
    else if (IsDBCSLeadByteEx(acp, static_cast<BYTE>(bytes[k])) && k + 1 < bytes.size())
      length = 2;
    const std::wstring one =
        length == 0 ? std::wstring() : strictlyWide(bytes.substr(k, length), acp);
    if (one.empty()) {
      out.push_back(kReplacement);
      k += 1;
    } else {
      out += one;
      k += length;
    }
  }
  return out;
}

// The output console's mode as the program found it, put back when the program ends (by its
// return, or by Ctrl-C or Ctrl-Break), once enableColor() has changed it.
struct Found {
  HANDLE out = nullptr;
  DWORD mode = 0;
};
Found found;

void putBack() {
  if (found.out != nullptr) SetConsoleMode(found.out, found.mode);
}

BOOL WINAPI onBreak(DWORD) {
  putBack();
  return FALSE;  // the next handler, the system's, ends the program
}

bool writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0)
      return false;
    bytes.remove_prefix(n);
  }
  return true;
}

// Hands the device's bytes to it: UTF-8 at a console, the ANSI code page's bytes elsewhere.
bool show(HANDLE out, bool console, std::string_view bytes) {
  if (!console) return writeAll(out, bytes);
  const std::wstring text = wide(bytes);
  std::wstring_view rest = text;
  while (!rest.empty()) {
    DWORD n = 0;
    if (!WriteConsoleW(out, rest.data(), static_cast<DWORD>(rest.size()), &n, nullptr) || n == 0)
      return false;
    rest.remove_prefix(n);
  }
  return true;
}

// Reads units with `readOne` up to an LF into `text`, dropping the LF and a CR right before it.
// A last line without LF still counts. False when input ended before anything was read.
template <typename Text, typename ReadOne>
bool readUpToLf(Text& text, ReadOne readOne) {
  typename Text::value_type unit;
  bool any = false;
  while (readOne(unit)) {
    any = true;
    if (unit == '\n') break;
    text.push_back(unit);
  }
  if (!any) return false;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return true;
}

// One line from the console, with Ctrl-Z as nextLine takes it: kEnd at the end of input, kFailed
// when reading fails, as for redirected input and on POSIX.
Input readConsoleLine(HANDLE in, ConsoleLines& state, std::string& line) {
  std::u16string text;
  bool failed = false;
  const bool read = nextLine(
      state,
      [in, &failed](char16_t& unit) {
        wchar_t one;
        DWORD n = 0;
        if (ReadConsoleW(in, &one, 1, &n, nullptr)) {
          if (n != 1) return false;
          unit = static_cast<char16_t>(one);
          return true;
        }
        // Ctrl-C and Ctrl-Break abort the read while their handler ends the program: no failure
        // of the input is told for them.
        failed = GetLastError() != ERROR_OPERATION_ABORTED;
        return false;
      },
      text);
  if (failed) return Input::kFailed;
  if (!read) return Input::kEnd;
  line = narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()),
                CP_UTF8);
  return Input::kLine;
}

// One line of redirected input, in the ANSI code page: kEnd at its end, kFailed when reading fails.
Input readFileLine(HANDLE in, std::string& line) {
  std::string bytes;
  bool failed = false;
  const bool read = readUpToLf(bytes, [in, &failed](char& unit) {
    DWORD n = 0;
    if (ReadFile(in, &unit, 1, &n, nullptr)) return n == 1;
    // A pipe whose writer has gone reads as its end; anything else is a failure.
    const DWORD error = GetLastError();
    failed = error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF;
    return false;
  });
  if (failed) return Input::kFailed;
  if (!read) return Input::kEnd;
  line = narrow(fromAnsi(bytes), CP_UTF8);
  return Input::kLine;
}

}  // namespace

std::vector<std::string> arguments(int, char**) {
  int count = 0;
  wchar_t** units = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int k = 1; k < count; ++k) args.push_back(narrow(units[k], CP_UTF8));
  LocalFree(units);
  return args;
}

std::string argumentUtf8(std::string_view argument) { return std::string(argument); }

void complain(std::string_view utf8) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  if (GetConsoleMode(error, &mode)) {
    const std::wstring text = wide(std::string(utf8) + "\n");
    DWORD n = 0;
    WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  } else {
    writeAll(error, narrow(wide(std::string(utf8) + "\r\n"), CP_ACP));
  }
}

bool interactive() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

Console openConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0, inMode = 0;
  const bool consoleOut = GetConsoleMode(out, &mode) != 0;
  const bool consoleIn = GetConsoleMode(in, &inMode) != 0;

  Console console;
  // Colours where the console takes ANSI escapes (Windows 10 and later), none where it does not.
  // The console is only asked here: enableColor() turns them on, when colours are asked for.
  console.terminal =
      consoleOut && ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                     (SetConsoleMode(out, mode | kColourMode) && SetConsoleMode(out, mode)));
  console.colourless = consoleOut && !console.terminal;
  console.visibleControls = consoleOut;
  if (consoleOut) {
    // The buffer holds UTF-8 for WriteConsoleW: the anthology's text always goes through it.
    console.fromUtf8 = [](std::string_view text, std::string& bytes) { bytes.append(text); };
  } else {
    console.fromUtf8 = [](std::string_view text, std::string& bytes) {
      std::string lines;
      foldBreaks(text, lines, "\r\n");
      bytes.append(narrow(wide(lines), CP_ACP));
    };
    // The anthology's text goes out as it is when it is in the ANSI code page.
    console.charset = "CP" + std::to_string(GetACP());
    console.lineBreak = "\r\n";
  }
  console.put = [out, consoleOut](std::string_view bytes) { return show(out, consoleOut, bytes); };
  console.complain = [](std::string_view utf8) { complain(utf8); };
  auto lines = std::make_shared<ConsoleLines>();
  console.get = [out, in, consoleOut, consoleIn, lines](std::string_view prompt, std::string& line,
                                                        bool) {
    if (!show(out, consoleOut, prompt)) return Input::kUnshown;
    if (!consoleIn) return readFileLine(in, line);
    return readConsoleLine(in, *lines, line);
  };
  return console;
}

void enableColor(Console& console) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!console.color || found.out != nullptr || !GetConsoleMode(out, &mode) ||
      (mode & kColourMode) == kColourMode)
    return;
  found = Found{out, mode};
  std::atexit(putBack);
  SetConsoleCtrlHandler(onBreak, TRUE);
  SetConsoleMode(out, mode | kColourMode);
}

// The console's own history (Up, F7) serves within a run; nothing is kept between runs.
void keepHistory(Console&, const std::optional<std::string>&) {}

}  // namespace tessivar
