// The Windows console as the reader's terminal: CONIN$ and CONOUT$, opened on their own so that
// standard input and output may be anything. Output goes through WriteConsoleW, with the console's
// virtual-terminal processing for the alternate screen and the marks; input comes as the console's
// input records, whose keys are told by their virtual key codes and characters (no escape
// sequences: Esc is a key of its own). What the program changed is held in one place, `held`
// below, so that exit() and the closing of the console can put it back.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/terminal.h"
#include "platform/wide_win32.h"

namespace tessivar {
namespace {

constexpr std::string_view kTake = "\x1B[?1049h";
constexpr std::string_view kGiveBack = "\x1B[0m\x1B[?25h\x1B[?1049l";
constexpr DWORD kOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
// No processed input (Ctrl-C comes as a key), no line input, no echo; window size changes come as
// records.
constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT;

struct Held {
  std::atomic<bool> active{false};  // the modes are the reader's and the alternate screen is shown
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE woken = nullptr;  // an event set by wake() and the control handler
  DWORD inMode = 0;        // the modes as found
  DWORD outMode = 0;
  std::atomic<bool> interrupted{false}, terminated{false}, wake{false};
};
Held held;

bool show(HANDLE out, std::string_view utf8) {
  const std::wstring text = wide(utf8);
  std::wstring_view rest = text;
  while (!rest.empty()) {
    DWORD n = 0;
    if (!WriteConsoleW(out, rest.data(), static_cast<DWORD>(rest.size()), &n, nullptr) || n == 0)
      return false;
    rest.remove_prefix(n);
  }
  return true;
}

void giveBack() {
  if (!held.active.exchange(false)) return;
  show(held.out, kGiveBack);
  SetConsoleMode(held.in, held.inMode);
  SetConsoleMode(held.out, held.outMode);
}

// Runs on a thread of its own, which the system makes for each event.
BOOL WINAPI onControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      held.interrupted = true;
      SetEvent(held.woken);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the program once this returns: the reader is given a moment to end on
      // its own, and the console is put back whatever it does.
      held.terminated = true;
      SetEvent(held.woken);
      Sleep(500);
      giveBack();
      return TRUE;
    default:
      return FALSE;
  }
}

void giveBackAtExit() { giveBack(); }

bool pressed(DWORD state, DWORD keys) { return (state & keys) != 0; }

class Win32Terminal final : public Terminal {
 public:
  ~Win32Terminal() override {
    giveBack();
    SetConsoleCtrlHandler(onControl, FALSE);
    CloseHandle(held.in);
    CloseHandle(held.out);
    CloseHandle(held.woken);
    held.in = held.out = INVALID_HANDLE_VALUE;
    held.woken = nullptr;
  }

  TerminalSize size() const override {
    TerminalSize size;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(held.out, &info)) {
      const int columns = info.srWindow.Right - info.srWindow.Left + 1;
      const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
      if (columns > 0) size.columns = columns;
      if (rows > 0) size.rows = rows;
    }
    return size;
  }

  bool write(std::string_view utf8) override { return show(held.out, utf8); }

  Event next(int timeoutMs) override {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
      if (held.terminated.exchange(false)) return {Event::kTerminate};
      if (held.interrupted.exchange(false)) return {Event::kInterrupt};
      if (resized_) {
        resized_ = false;
        return {Event::kResize};
      }
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return {Event::kKey, key};
      }
      if (held.wake.exchange(false)) return {Event::kWake};
      DWORD wait = INFINITE;
      if (timeoutMs >= 0) {
        const ULONGLONG spent = GetTickCount64() - start;
        wait =
            spent >= static_cast<ULONGLONG>(timeoutMs) ? 0 : static_cast<DWORD>(timeoutMs - spent);
      }
      const HANDLE handles[] = {held.in, held.woken};
      const DWORD ready = WaitForMultipleObjects(2, handles, FALSE, wait);
      if (ready == WAIT_OBJECT_0) {
        if (!read()) return {Event::kFailed};
      } else if (ready == WAIT_TIMEOUT) {
        return {Event::kTimeout};
      } else if (ready != WAIT_OBJECT_0 + 1) {
        return {Event::kFailed};
      }
    }
  }

  void wake() override {
    held.wake = true;
    SetEvent(held.woken);
  }

  void suspend() override {}

 private:
  // Reads the input records waiting and keeps what the reader takes from them. False when the
  // input can't be read.
  bool read() {
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (!ReadConsoleInputW(held.in, records, 64, &n)) return false;
    for (DWORD k = 0; k < n; ++k) {
      if (records[k].EventType == WINDOW_BUFFER_SIZE_EVENT)
        resized_ = true;
      else if (records[k].EventType == KEY_EVENT)
        take(records[k].Event.KeyEvent);
    }
    return true;
  }

  void take(const KEY_EVENT_RECORD& event) {
    const wchar_t unit = event.uChar.UnicodeChar;
    // A character typed with Alt and the numeric keypad comes as Alt is let go.
    const bool altCode = !event.bKeyDown && event.wVirtualKeyCode == VK_MENU && unit != 0;
    if (!event.bKeyDown && !altCode) return;
    const std::optional<Key> key = altCode ? character(unit, 0) : keyOf(event);
    if (!key) return;
    for (WORD k = 0; k < std::max<WORD>(1, event.wRepeatCount); ++k) keys_.push_back(*key);
  }

  std::optional<Key> keyOf(const KEY_EVENT_RECORD& event) {
    switch (event.wVirtualKeyCode) {
      case VK_LEFT:
        return Key{Key::kLeft};
      case VK_RIGHT:
        return Key{Key::kRight};
      case VK_UP:
        return Key{Key::kUp};
      case VK_DOWN:
        return Key{Key::kDown};
      case VK_HOME:
        return Key{Key::kHome};
      case VK_END:
        return Key{Key::kEnd};
      case VK_PRIOR:
        return Key{Key::kPageUp};
      case VK_NEXT:
        return Key{Key::kPageDown};
      case VK_DELETE:
        return Key{Key::kDelete};
      case VK_BACK:
        return Key{Key::kBackspace};
      case VK_TAB:
        return Key{Key::kTab};
      case VK_RETURN:
        return Key{Key::kEnter};
      case VK_ESCAPE:
        return Key{Key::kEscape};
      default:
        return character(event.uChar.UnicodeChar, event.dwControlKeyState);
    }
  }

  // The key of a UTF-16 unit typed with the modifier keys `state`: nothing for a key that types
  // none (Shift alone) or for the first half of a surrogate pair, which waits for its second.
  std::optional<Key> character(wchar_t unit, DWORD state) {
    const char16_t high = high_;
    high_ = 0;
    if (unit == 0) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
      return std::nullopt;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (high == 0) return Key{Key::kOther};
      return Key{Key::kChar, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (unit - 0xDC00)};
    }
    // As a terminal sends them: Ctrl-I is Tab, Ctrl-M Enter, Ctrl-H Backspace.
    if (unit == 0x09) return Key{Key::kTab};
    if (unit == 0x0D || unit == 0x0A) return Key{Key::kEnter};
    if (unit == 0x08) return Key{Key::kBackspace};
    if (unit >= 0x01 && unit <= 0x1A)
      return Key{Key::kCtrl, static_cast<char32_t>(U'a' + unit - 1)};
    if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0)) return Key{Key::kOther};
    // Alt with a key is no text; Ctrl with Alt is AltGr, which types characters on many layouts.
    const DWORD alt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
    const DWORD ctrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
    if (pressed(state, alt) && !pressed(state, ctrl)) return Key{Key::kOther};
    return Key{Key::kChar, unit};
  }

  std::deque<Key> keys_;
  bool resized_ = false;
  char16_t high_ = 0;  // the first half of a surrogate pair, until its second comes
};

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
  if (held.in != INVALID_HANDLE_VALUE) {
    error = "终端已经打开了。";
    return nullptr;
  }
  const HANDLE in = openConsole(L"CONIN$");
  const HANDLE out = openConsole(L"CONOUT$");
  DWORD inMode = 0, outMode = 0;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &inMode) ||
      !GetConsoleMode(out, &outMode)) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    error = "没有终端：全屏阅读需要在终端中运行。";
    return nullptr;
  }
  // Without DISABLE_NEWLINE_AUTO_RETURN where the console does not know it (before Windows 10's
  // virtual-terminal support was whole); without virtual-terminal processing, no reader at all.
  if (!SetConsoleMode(out, kOutputMode | DISABLE_NEWLINE_AUTO_RETURN) &&
      !SetConsoleMode(out, kOutputMode)) {
    CloseHandle(in);
    CloseHandle(out);
    error = "控制台不支持全屏阅读：需要 Windows 10 或更新的版本。";
    return nullptr;
  }
  held.in = in;
  held.out = out;
  held.inMode = inMode;
  held.outMode = outMode;
  held.woken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  held.interrupted = held.terminated = held.wake = false;
  SetConsoleMode(in, kInputMode);
  held.active = true;
  static const bool atExit = std::atexit(giveBackAtExit) == 0;
  (void)atExit;
  SetConsoleCtrlHandler(onControl, TRUE);
  auto terminal = std::make_unique<Win32Terminal>();
  show(out, kTake);
  return terminal;
}

}  // namespace tessivar
