// The POSIX terminal: the controlling terminal, /dev/tty, opened on its own so that standard input
// and output may be anything. Signals come to next() through a self-pipe: each handler sets its
// flag and writes a byte there, which wakes the poll() that waits for keys. What the program
// changed (the terminal's mode, the alternate screen, the signals' handlers) is held in one place,
// `held` below, so that the handlers of fatal signals and exit() can put it back.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/fd_posix.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "platform/terminal_charset_posix.h"

namespace tessivar {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kTake = "\x1B[?1049h";
constexpr char kGiveBack[] = "\x1B[0m\x1B[?25h\x1B[?1049l";
constexpr int kEscapeWaitMs = 50;

// The signals that come to next() as events, and those that end the program, after which the
// terminal is put back before the signal's own action is taken: the faults and SIGQUIT, whatever
// handler they had (a sanitizer's report then comes on the main screen), and the other signals
// whose default action ends the program, the real-time ones among them, where that is still
// their action (a profiler's SIGPROF stays the profiler's). SIGPIPE is not one: a closed output
// is the program's to answer.
constexpr int kEventSignals[] = {SIGWINCH, SIGINT, SIGTERM, SIGHUP, SIGCONT, SIGTSTP};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS};
constexpr int kEndingSignals[] = {
    SIGTRAP,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The terminal as the program holds it; one at a time. Only lock-free atomics and plain values
// set before the handlers are installed, so that the handlers may read them.
struct Held {
  std::atomic<bool> active{false};  // the terminal is raw and on the alternate screen
  int tty = -1;
  int pipeIn = -1;   // the self-pipe's read end
  int pipeOut = -1;  // and its write end
  termios found{};   // the terminal's mode as found
  termios raw{};
  // By signal: the action it had before the terminal took it, and whether it took it.
  struct sigaction before[NSIG] {};
  bool taken[NSIG] = {};
  std::atomic<bool> resized{false}, interrupted{false}, terminated{false}, continued{false},
      stopped{false}, woken{false};
};
Held held;
static_assert(std::atomic<bool>::is_always_lock_free);

void poke() {
  const char byte = 0;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t n = ::write(held.pipeOut, &byte, 1);
}

// Puts the terminal back as it was found; async-signal-safe.
void giveBack() {
  if (!held.active.exchange(false)) return;
  writeAll(held.tty, {kGiveBack, sizeof kGiveBack - 1});
  ::tcsetattr(held.tty, TCSANOW, &held.found);
}

// Makes the terminal raw and shows the alternate screen. False when the mode can't be set.
bool take() {
  // Held before the mode is set, so that a signal that comes meanwhile gives back what was taken.
  held.active = true;
  if (::tcsetattr(held.tty, TCSANOW, &held.raw) != 0) {
    held.active = false;
    return false;
  }
  writeAll(held.tty, kTake);
  return true;
}

void onEvent(int signal) {
  const int saved = errno;
  switch (signal) {
    case SIGWINCH:
      held.resized = true;
      break;
    case SIGINT:
      held.interrupted = true;
      break;
    case SIGTERM:
    case SIGHUP:
      held.terminated = true;
      break;
    case SIGCONT:
      held.continued = true;
      break;
    case SIGTSTP:
      held.stopped = true;
      break;
    default:
      break;
  }
  poke();
  errno = saved;
}

struct sigaction& before(int signal) {
  return held.before[signal];
}

// For SIGBUS, the handler the program had before (the file layer's, which puts zero pages over a
// mapped file that shrank) comes first: when it has dealt with the signal
// (not raised it again), the program goes on. Otherwise the terminal is put back, then the signal
// takes the action it had before: raised again, it comes once this handler returns (or, for a
// fault, when the faulting instruction runs again).
void onFatal(int signal, siginfo_t* info, void* context) {
  const struct sigaction& was = before(signal);
  if (signal == SIGBUS && (was.sa_flags & SA_SIGINFO) != 0 && was.sa_sigaction != nullptr) {
    was.sa_sigaction(signal, info, context);
    sigset_t pending;
    if (::sigpending(&pending) == 0 && !sigismember(&pending, signal)) return;
    giveBack();
    // It raised the signal again, with its default action, to come once this handler returns.
    ::signal(signal, SIG_DFL);
    return;
  }
  giveBack();
  ::sigaction(signal, &was, nullptr);
  ::raise(signal);
}

// Which actions a signal keeps when the terminal is opened.
enum class Keeps : std::uint8_t {
  kNone,     // the terminal's own
  kIgnored,  // one that ignores it: a signal that the program was started ignoring (SIGHUP
             // under nohup, SIGINT and SIGQUIT for a background job of a shell without job
             // control) stays ignored
  kAny,      // any but the default action
};

// Gives `signal` the terminal's `action` unless it keeps the one it has, which is kept in
// held.before.
void catchSignal(int signal, const struct sigaction& action, Keeps keeps) {
  struct sigaction& was = before(signal);
  if (::sigaction(signal, nullptr, &was) != 0) return;
  const bool plain = (was.sa_flags & SA_SIGINFO) == 0;
  if ((keeps == Keeps::kIgnored && plain && was.sa_handler == SIG_IGN) ||
      (keeps == Keeps::kAny && !(plain && was.sa_handler == SIG_DFL)))
    return;
  if (::sigaction(signal, &action, nullptr) == 0) held.taken[signal] = true;
}

void install() {
  struct sigaction event {};
  sigemptyset(&event.sa_mask);
  event.sa_flags = SA_RESTART;
  event.sa_handler = onEvent;
  struct sigaction fatal {};
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESTART | SA_SIGINFO;
  fatal.sa_sigaction = onFatal;
  for (const int s : kEventSignals)
    catchSignal(s, event, s == SIGWINCH || s == SIGCONT ? Keeps::kNone : Keeps::kIgnored);
  for (const int s : kFatalSignals) catchSignal(s, fatal, Keeps::kIgnored);
  for (const int s : kEndingSignals) catchSignal(s, fatal, Keeps::kAny);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) catchSignal(s, fatal, Keeps::kAny);
#endif
}

void uninstall() {
  for (int s = 1; s < NSIG; ++s) {
    if (held.taken[s]) ::sigaction(s, &before(s), nullptr);
    held.taken[s] = false;
  }
}

// The terminal's mode for the reader: as cfmakeraw() makes it, keys one by one with no echo, no
// line editing and no signal keys, but output still processed, so that a line break written
// goes to the start of the next line.
termios rawFrom(termios mode) {
  mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

int msSince(Clock::time_point then) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count());
}

class PosixTerminal final : public Terminal {
 public:
  explicit PosixTerminal(const char* codeset) : charset_(codeset) {}

  ~PosixTerminal() override {
    giveBack();
    uninstall();
    ::close(held.pipeIn);
    ::close(held.pipeOut);
    ::close(held.tty);
    held.pipeIn = held.pipeOut = held.tty = -1;
  }

  TerminalSize size() const override {
    TerminalSize size;
    winsize window{};
    if (::ioctl(held.tty, TIOCGWINSZ, &window) == 0) {
      if (window.ws_col > 0) size.columns = window.ws_col;
      if (window.ws_row > 0) size.rows = window.ws_row;
    }
    return size;
  }

  bool write(std::string_view utf8) override {
    std::string bytes;
    charset_.encode(utf8, bytes);
    return writeAll(held.tty, bytes);
  }

  Event next(int timeoutMs) override {
    const Clock::time_point start = Clock::now();
    for (;;) {
      drainPipe();
      if (held.terminated.exchange(false)) return {Event::kTerminate};
      if (held.interrupted.exchange(false)) return {Event::kInterrupt};
      if (held.stopped.exchange(false)) suspend(Stop::kProgram);
      if (held.continued.exchange(false)) {
        // Stopped from outside: whoever had the terminal meanwhile may have changed its mode.
        take();
        held.resized = true;
      }
      if (held.resized.exchange(false)) return {Event::kResize};
      if (const std::optional<Key> key = keys_.next()) return {Event::kKey, *key};
      if (held.woken.exchange(false)) return {Event::kWake};

      int wait = timeoutMs < 0 ? -1 : std::max(0, timeoutMs - msSince(start));
      const bool holding = keys_.holding() || charset_.holding();
      if (holding) {
        const int left = std::max(0, kEscapeWaitMs - msSince(lastRead_));
        if (wait < 0 || left < wait) wait = left;
      }
      pollfd fds[] = {{held.tty, POLLIN, 0}, {held.pipeIn, POLLIN, 0}};
      const int ready = ::poll(fds, 2, wait);
      if (ready < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return {Event::kFailed};
      }
      if (fds[0].revents & POLLIN) {
        if (const std::optional<Event> ended = read()) return *ended;
        continue;
      }
      if (fds[0].revents & POLLHUP) return {Event::kEnd};
      if (fds[0].revents & (POLLERR | POLLNVAL)) return {Event::kFailed};
      if (ready > 0) continue;
      // The wait for the rest of a key ends only when the terminal has nothing more: bytes that
      // came while the program was busy elsewhere still finish it.
      if (holding && msSince(lastRead_) >= kEscapeWaitMs) {
        std::string released;
        charset_.release(released);
        keys_.feed(released);
        keys_.expire();
        continue;
      }
      if (timeoutMs >= 0 && msSince(start) >= timeoutMs) return {Event::kTimeout};
    }
  }

  void wake() override {
    if (!held.woken.exchange(true)) poke();
  }

  void suspend(Stop who) override {
    // Started with Ctrl-Z ignored, by a shell without job control: nothing could continue it.
    if (before(SIGTSTP).sa_handler == SIG_IGN) return;
    giveBack();
    struct sigaction standard = {};
    struct sigaction ours = {};
    sigemptyset(&standard.sa_mask);
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGTSTP, &standard, &ours);
    sigset_t stop, mask;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, &mask);
    // On Ctrl-Z the whole process group stops, as a job does when the terminal stops it: a script
    // that started the program (sh, which has no job control of its own) would otherwise wait for
    // it while the shell above waits for the script, and the terminal would be nobody's. The
    // signal comes to this process too before kill() returns. A SIGTSTP sent to this process
    // alone stops it alone: whoever sent it chose whom to stop.
    if (who == Stop::kJob)
      ::kill(0, SIGTSTP);
    else
      ::raise(SIGTSTP);
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    // Continued: the SIGCONT that brought the program back asks for what is done here.
    held.continued = false;
    take();
    held.resized = true;
  }

 private:
  // Reads what the terminal has and feeds it to the keys; an event when the input has ended or
  // failed.
  std::optional<Event> read() {
    char buffer[4096];
    const ssize_t n = ::read(held.tty, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) return std::nullopt;
      // A terminal that has hung up reads as EIO.
      return Event{errno == EIO ? Event::kEnd : Event::kFailed};
    }
    if (n == 0) return Event{Event::kEnd};
    std::string utf8;
    charset_.decode({buffer, static_cast<std::size_t>(n)}, utf8);
    keys_.feed(utf8);
    lastRead_ = Clock::now();
    return std::nullopt;
  }

  void drainPipe() {
    char buffer[64];
    while (::read(held.pipeIn, buffer, sizeof buffer) > 0) {
    }
  }

  TerminalCharset charset_;
  KeyDecoder keys_;
  Clock::time_point lastRead_ = Clock::now();
};

void giveBackAtExit() { giveBack(); }

}  // namespace

std::string noFullScreen() {
  // The terminal's type as terminfo names it: a dumb terminal has no cursor to move, and a
  // terminal that tells no type could be one (an editor's shell buffer, a serial line).
  const char* type = std::getenv("TERM");
  if (type == nullptr) return "终端不能全屏显示（没有设 TERM）。";
  const std::string_view name = type;
  if (name.empty() || name == "dumb") return "终端不能全屏显示（TERM=" + std::string(name) + "）。";
  return "";
}

void startWithoutSignals(const std::function<void()>& start) {
  sigset_t outside, was;
  sigfillset(&outside);
  // A fault is the faulting thread's own, and a blocked one would end the program unhandled.
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
    sigdelset(&outside, fault);
  ::pthread_sigmask(SIG_BLOCK, &outside, &was);
  start();
  ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
  if (held.tty >= 0) {
    error = "终端已经打开了。";
    return nullptr;
  }
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  termios found;
  if (tty < 0 || ::tcgetattr(tty, &found) != 0) {
    if (tty >= 0) ::close(tty);
    error = "没有终端：全屏阅读需要在终端中运行。";
    return nullptr;
  }
  if (error = noFullScreen(); !error.empty()) {
    ::close(tty);
    return nullptr;
  }
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(tty);
    error = "终端设置不了：打不开管道。";
    return nullptr;
  }
  static const bool atExit = std::atexit(giveBackAtExit) == 0;
  (void)atExit;
  held.tty = tty;
  held.pipeIn = pipe[0];
  held.pipeOut = pipe[1];
  held.found = found;
  held.raw = rawFrom(found);
  for (std::atomic<bool>* flag : {&held.resized, &held.interrupted, &held.terminated,
                                  &held.continued, &held.stopped, &held.woken})
    *flag = false;
  // The terminal is made the program's only once the handlers can put it back.
  auto terminal = std::make_unique<PosixTerminal>(nl_langinfo(CODESET));
  install();
  if (!take()) {
    terminal.reset();
    error = "终端设置不了：它不接受全屏阅读所需的模式。";
    return nullptr;
  }
  return terminal;
}

}  // namespace tessivar
