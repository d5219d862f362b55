// The Windows console as the reader's terminal: CONIN$ and CONOUT$, opened on their own so that
// standard input and output may be anything. The reader draws on a screen buffer of its own, made
// active while it runs, through the console API: the frames' few VT sequences are turned into its
// calls (console_ops.h), which every console carries out, wine's too, whose virtual-terminal
// processing leaves the cursor where it is. Input comes as the console's input records, whose
// keys are told by their key codes and characters (console_keys.h; no escape sequences: Esc is a
// key of its own). What the program changed is held in one place, `held` below, so that exit()
// and the closing of the console can put it back.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <vector>

#include "platform/console_keys.h"
#include "platform/console_ops.h"
#include "platform/terminal.h"
#include "platform/wide_win32.h"

namespace tessivar {
namespace {

// Wrapping left off: a row as wide as the buffer, written on the last line, would otherwise
// scroll the buffer by a line.
constexpr DWORD kOutputMode = ENABLE_PROCESSED_OUTPUT;
// No processed input (Ctrl-C comes as a key), no line input, no echo; window size changes come as
// records.
constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT;

struct Held {
  std::atomic<bool> active{false};  // the input mode is the reader's and its buffer is shown
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;     // the buffer active when the reader started
  HANDLE screen = INVALID_HANDLE_VALUE;  // the reader's own buffer
  HANDLE woken = nullptr;                // an event set by wake() and the control handler
  DWORD inMode = 0;                      // the input mode as found
  WORD attributes = 0;                   // the console's colours, as the buffer found had them
  std::atomic<bool> interrupted{false}, terminated{false}, wake{false};
};
Held held;

static_assert(attr::kBlue == FOREGROUND_BLUE && attr::kGreen == FOREGROUND_GREEN &&
              attr::kRed == FOREGROUND_RED && attr::kBright == FOREGROUND_INTENSITY &&
              attr::kBackground ==
                  (BACKGROUND_BLUE | BACKGROUND_GREEN | BACKGROUND_RED | BACKGROUND_INTENSITY));

// The window of `buffer` in its own coordinates; false when it can't be read.
bool windowOf(HANDLE buffer, SMALL_RECT& window) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return false;
  window = info.srWindow;
  return true;
}

// Makes `buffer` `columns` by `rows` and its window the whole of it, so that nothing in it
// scrolls. The window can't be larger than the buffer, nor the buffer smaller than its window:
// a size that fails at first is set again once the window is.
void fit(HANDLE buffer, SHORT columns, SHORT rows) {
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  const bool sized = SetConsoleScreenBufferSize(buffer, {columns, rows});
  SetConsoleWindowInfo(buffer, TRUE, &window);
  if (!sized) SetConsoleScreenBufferSize(buffer, {columns, rows});
}

bool writeText(HANDLE buffer, std::string_view utf8) {
  const std::wstring text = wide(utf8);
  std::wstring_view rest = text;
  while (!rest.empty()) {
    DWORD n = 0;
    if (!WriteConsoleW(buffer, rest.data(), static_cast<DWORD>(rest.size()), &n, nullptr) || n == 0)
      return false;
    rest.remove_prefix(n);
  }
  return true;
}

void clear(HANDLE buffer, const SMALL_RECT& window) {
  const DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
  for (SHORT row = window.Top; row <= window.Bottom; ++row) {
    DWORD n = 0;
    FillConsoleOutputCharacterW(buffer, L' ', width, {window.Left, row}, &n);
    FillConsoleOutputAttribute(buffer, held.attributes, width, {window.Left, row}, &n);
  }
}

void showCursor(HANDLE buffer, bool visible) {
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(buffer, &cursor)) cursor.dwSize = 25;
  cursor.bVisible = visible;
  SetConsoleCursorInfo(buffer, &cursor);
}

// Carries out the steps on `buffer`: false when it can't be drawn on.
bool perform(HANDLE buffer, const std::vector<ConsoleOp>& ops) {
  SMALL_RECT window;
  if (!windowOf(buffer, window)) return false;
  for (const ConsoleOp& op : ops) {
    switch (op.kind) {
      case ConsoleOp::kText:
        if (!writeText(buffer, op.text)) return false;
        break;
      case ConsoleOp::kMove: {
        // Beyond the window the cursor stops at its edge, as a terminal's does.
        const int row = std::min<int>(window.Top + op.row, window.Bottom);
        const int column = std::min<int>(window.Left + op.column, window.Right);
        SetConsoleCursorPosition(buffer, {static_cast<SHORT>(column), static_cast<SHORT>(row)});
        break;
      }
      case ConsoleOp::kClear:
        clear(buffer, window);
        break;
      case ConsoleOp::kStyle:
        SetConsoleTextAttribute(buffer, consoleAttributes(op.style, held.attributes));
        break;
      case ConsoleOp::kCursor:
        showCursor(buffer, op.visible);
        break;
    }
  }
  return true;
}

// The reader's buffer stays open until the terminal is closed: the control handler gives the
// console back while the reader may still be drawing on it.
void giveBack() {
  if (!held.active.exchange(false)) return;
  SetConsoleActiveScreenBuffer(held.out);
  SetConsoleMode(held.in, held.inMode);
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
    CloseHandle(held.screen);
    CloseHandle(held.in);
    CloseHandle(held.out);
    CloseHandle(held.woken);
    held.in = held.out = held.screen = INVALID_HANDLE_VALUE;
    held.woken = nullptr;
  }

  TerminalSize size() const override {
    TerminalSize size;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(held.screen, &info)) {
      const int columns = info.srWindow.Right - info.srWindow.Left + 1;
      const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
      if (columns > 0) size.columns = columns;
      if (rows > 0) size.rows = rows;
    }
    return size;
  }

  bool write(std::string_view utf8) override {
    return perform(held.screen, consoleOps(utf8, style_));
  }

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

  void suspend(Stop) override {}

 private:
  // Reads the input records waiting and keeps what the reader takes from them. False when the
  // input can't be read.
  bool read() {
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (!ReadConsoleInputW(held.in, records, 64, &n)) return false;
    for (DWORD k = 0; k < n; ++k) {
      if (records[k].EventType == WINDOW_BUFFER_SIZE_EVENT) {
        // The buffer follows the window, so that it still never scrolls.
        SMALL_RECT window;
        if (windowOf(held.screen, window))
          fit(held.screen, static_cast<SHORT>(window.Right - window.Left + 1),
              static_cast<SHORT>(window.Bottom - window.Top + 1));
        resized_ = true;
      } else if (records[k].EventType == KEY_EVENT)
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
  ConsoleStyle style_;  // the style in force on the buffer, between frames
  std::deque<Key> keys_;
  bool resized_ = false;
};

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

std::string noFullScreen() { return ""; }

void startWithoutSignals(const std::function<void()>& start) { start(); }

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
  if (held.in != INVALID_HANDLE_VALUE) {
    error = "终端已经打开了。";
    return nullptr;
  }
  const HANDLE in = openConsole(L"CONIN$");
  const HANDLE out = openConsole(L"CONOUT$");
  DWORD inMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO found;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &inMode) ||
      !GetConsoleScreenBufferInfo(out, &found)) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    error = "没有终端：全屏阅读需要在终端中运行。";
    return nullptr;
  }
  // The reader's screen, in place of a terminal's alternate screen: what the console showed stays
  // in its own buffer, untouched, until that is made active again.
  const HANDLE screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    CloseHandle(out);
    error = "控制台不能为全屏阅读另开一屏。";
    return nullptr;
  }
  fit(screen, static_cast<SHORT>(found.srWindow.Right - found.srWindow.Left + 1),
      static_cast<SHORT>(found.srWindow.Bottom - found.srWindow.Top + 1));
  SetConsoleMode(screen, kOutputMode);
  held.attributes = found.wAttributes & (attr::kForeground | attr::kBackground);
  SetConsoleTextAttribute(screen, held.attributes);
  held.in = in;
  held.out = out;
  held.screen = screen;
  held.inMode = inMode;
  held.woken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  held.interrupted = held.terminated = held.wake = false;
  SetConsoleMode(in, kInputMode);
  SetConsoleActiveScreenBuffer(screen);
  held.active = true;
  static const bool atExit = std::atexit(giveBackAtExit) == 0;
  (void)atExit;
  SetConsoleCtrlHandler(onControl, TRUE);
  return std::make_unique<Win32Terminal>();
}

}  // namespace tessivar
