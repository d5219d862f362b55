// The terminal that the full-screen reader draws on and reads keys from: the controlling terminal
// (/dev/tty) on Linux, the console (CONIN$ and CONOUT$) on Windows, whatever standard input and
// output are, so that standard output may carry the chosen poem to a file or a pipe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tessivar {

// One key as the reader takes it.
struct Key {
  enum Kind : std::uint8_t {
    kChar,  // a character typed (`ch`), no control character
    kCtrl,  // a letter with Ctrl held (`ch`, 'a' to 'z'): Ctrl-C, Ctrl-U, Ctrl-W, Ctrl-Z, ...;
            // Tab, Enter and Backspace come as their own kinds, never as kCtrl
    kLeft,
    kRight,
    kUp,
    kDown,
    kHome,
    kEnd,
    kPageUp,
    kPageDown,
    kBackspace,
    kDelete,
    kTab,
    kEnter,
    kEscape,  // Esc alone: no byte came after it within 50 ms
    kOther,   // a sequence the reader has no use for (F1, Alt-x, a mouse report, ...), whole
  };
  Kind kind = kOther;
  char32_t ch = 0;

  friend bool operator==(const Key&, const Key&) = default;
};

// What Terminal::next() brings.
struct Event {
  enum Kind : std::uint8_t {
    kKey,        // `key`
    kResize,     // the window changed size, or the screen must be drawn again whole (after the
                 // program was stopped and continued)
    kWake,       // wake() was called
    kTimeout,    // nothing came within the time given
    kInterrupt,  // SIGINT (Ctrl-C as a key comes as kCtrl 'c')
    kTerminate,  // SIGTERM or SIGHUP (Linux), or the console is being closed (Windows)
    kEnd,        // the input has ended (the terminal hung up)
    kFailed,     // the input can't be read
  };
  Kind kind = kTimeout;
  Key key = {};
};

struct TerminalSize {
  int columns = 80;
  int rows = 24;
};

// The terminal while the reader holds it: on open(), input raw (no echo, no line editing, no
// signal keys: Ctrl-C and Ctrl-Z come as keys), the alternate screen, the cursor kept for the
// entry; every way out restores what was there (the destructor, exit(), a signal that ends the
// program, which then ends it as it would have).
class Terminal {
 public:
  virtual ~Terminal() = default;

  // The terminal, ready; or nullptr with `error` set (a sentence in Simplified Chinese, for the
  // reader, without the program's name: message() frames it) when there is none (no controlling
  // terminal, no console: `没有终端：全屏阅读需要在终端中运行。`), it can't show the full screen
  // (noFullScreen()), it can't be set up, or one is open already: the program holds one terminal
  // at a time. Signal handlers (Linux) and the
  // console's control handler (Windows) are the terminal's while it is open, and put back after.
  static std::unique_ptr<Terminal> open(std::string& error);

  virtual TerminalSize size() const = 0;

  // Draws `utf8` (text and VT sequences) on the terminal, converted to its character set (a
  // character it can't spell as '?'), whole: false when it can't be written. On Windows only the
  // sequences that browse/draw.h writes are carried out (console_ops.h), through the console API.
  virtual bool write(std::string_view utf8) = 0;

  // Waits at most `timeoutMs` milliseconds (-1: no limit) for a key, a resize, a wake() or a
  // signal, and returns the first to come: signals first, then keys in the order typed, then a
  // wake(). A key's bytes are read whole (an escape sequence split across reads included); Esc is
  // told from the start of a sequence by waiting 50 ms for the next byte, a wait that goes on
  // over the next call when the time given runs out first. Typed text in the terminal's
  // character set comes as characters (kChar). SIGTSTP from outside suspends the program alone
  // (suspend(Stop::kProgram)) and brings kResize.
  virtual Event next(int timeoutMs) = 0;

  // Makes a next() that is waiting, or the next one to come, return kWake; from any thread.
  virtual void wake() = 0;

  // Who suspend() stops.
  enum class Stop : std::uint8_t {
    kJob,      // the program's process group, as a terminal's Ctrl-Z stops the job: a script
               // that started the program stops with it (the reader's Ctrl-Z key)
    kProgram,  // this process alone, as a SIGTSTP sent to it alone would (`kill -TSTP` from
               // outside): the script that started it and the rest of its group go on
  };

  // Gives the terminal back as it was found and stops `who`; once the program is continued (fg,
  // or SIGCONT), takes the terminal again and returns, and the next next() brings kResize so that
  // the screen is drawn whole. Does nothing on Windows, nor where SIGTSTP was ignored when the
  // terminal was opened (a shell without job control).
  virtual void suspend(Stop who) = 0;
};

// Why the terminal can't show the full-screen reader, in a sentence as Terminal::open() sets its
// error; "" when it can. On Linux a terminal whose type says that it can't move its cursor:
// TERM `dumb` (`终端不能全屏显示（TERM=dumb）。`), empty (`（TERM=）`) or not set
// (`（没有设 TERM）`). Windows consoles always can.
std::string noFullScreen();

// Calls `start` with the signals that come from outside (all but those a thread's own faults
// raise) blocked on the calling thread, so that the threads it starts never take them: the
// terminal's handlers then run on the thread that holds the terminal, never beside it while it
// gives the terminal back or takes it again (Ctrl-Z, fg). Just calls `start` on Windows.
void startWithoutSignals(const std::function<void()>& start);

}  // namespace tessivar
