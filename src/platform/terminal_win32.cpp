// The Windows console as the reader's terminal: CONIN$ and CONOUT$, opened on their own so that
// standard input and output may be anything. Output goes through WriteConsoleW, with the console's
// virtual-terminal processing for the alternate screen and the marks; input comes as the console's
// input records, whose keys are told by their key codes and characters (console_keys.h; no escape
// sequences: Esc is a key of its own). What the program changed is held in one place, `held`
// below, so that exit() and the closing of the console can put it back.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <deque>

#include "platform/console_keys.h"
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

static_assert(vk::kBack == VK_BACK && vk::kTab == VK_TAB && vk::kReturn == VK_RETURN &&
              vk::kMenu == VK_MENU && vk::kEscape == VK_ESCAPE && vk::kPrior == VK_PRIOR &&
              vk::kNext == VK_NEXT && vk::kEnd == VK_END && vk::kHome == VK_HOME &&
              vk::kLeft == VK_LEFT && vk::kUp == VK_UP && vk::kRight == VK_RIGHT &&
              vk::kDown == VK_DOWN && vk::kDelete == VK_DELETE);
static_assert(vk::kRightAlt == RIGHT_ALT_PRESSED && vk::kLeftAlt == LEFT_ALT_PRESSED &&
              vk::kRightCtrl == RIGHT_CTRL_PRESSED && vk::kLeftCtrl == LEFT_CTRL_PRESSED);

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
    const KeyRecord record{event.bKeyDown != 0, event.wRepeatCount, event.wVirtualKeyCode,
                           static_cast<char16_t>(event.uChar.UnicodeChar), event.dwControlKeyState};
    reader_.take(record, keys_);
  }

  ConsoleKeys reader_;
  std::deque<Key> keys_;
  bool resized_ = false;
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
