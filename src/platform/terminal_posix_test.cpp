#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd_posix.h"
#include "platform/terminal.h"

namespace tessivar {
namespace {

constexpr std::string_view kTaken = "\x1B[?1049h";
constexpr std::string_view kGivenBack = "\x1B[0m\x1B[?25h\x1B[?1049l";

// A child process in a session of its own whose controlling terminal is a new pseudo-terminal,
// of no size yet; the test holds the master side and reads what the child reports, a line at a
// time, on a pipe.
class Pty {
 public:
  // Runs `body` in the child, with `report` for its lines; its result is the child's status.
  explicit Pty(const std::function<int(int report)>& body) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string name = ::ptsname(master_);
    // Held open here too, so that the terminal's mode can be read once the child has gone.
    slave_ = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    ::tcgetattr(slave_, &found_);
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(pipe[0]);
      ::setsid();
      const int tty = ::open(name.c_str(), O_RDWR);
      ::ioctl(tty, TIOCSCTTY, 0);
      ::close(master_);
      ::close(slave_);
      // A terminal that can show the full screen, whatever the tests were started from.
      ::setenv("TERM", "xterm-256color", 1);
      std::_Exit(body(pipe[1]));
    }
    ::close(pipe[1]);
    report_ = pipe[0];
  }

  ~Pty() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    for (const int fd : {master_, slave_, report_})
      if (fd >= 0) ::close(fd);
  }

  bool ready() const { return report_ >= 0; }
  pid_t child() const { return child_; }
  int slave() const { return slave_; }
  // The terminal's mode before the child ran.
  const termios& found() const { return found_; }

  void type(std::string_view bytes) { writeAll(master_, bytes); }

  void resize(unsigned short columns, unsigned short rows) {
    const winsize size{rows, columns, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // The child's next line; empty when none comes within a few seconds.
  std::string heard() {
    std::string line;
    char c;
    while (wait(report_) && ::read(report_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  // What the child has drawn on the terminal since the last call.
  std::string drawn() {
    std::string out;
    char buffer[4096];
    pollfd fd{master_, POLLIN, 0};
    while (::poll(&fd, 1, 100) > 0 && (fd.revents & POLLIN)) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  // The child's exit status, or -1 when it has not ended within a few seconds.
  int status() {
    for (int k = 0; k < 500; ++k) {
      int status;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  static bool wait(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 5000) > 0;
  }

  int master_ = -1, slave_ = -1, report_ = -1;
  pid_t child_ = -1;
  termios found_{};
};

void say(int report, const std::string& line) { writeAll(report, line + "\n"); }

std::string described(const Event& event, const Terminal& terminal) {
  switch (event.kind) {
    case Event::kKey:
      return "key " + std::to_string(event.key.kind) + " " + std::to_string(event.key.ch);
    case Event::kResize: {
      const TerminalSize size = terminal.size();
      return "resize " + std::to_string(size.columns) + "x" + std::to_string(size.rows);
    }
    case Event::kWake:
      return "wake";
    case Event::kTimeout:
      return "timeout";
    case Event::kInterrupt:
      return "interrupt";
    case Event::kTerminate:
      return "terminate";
    case Event::kEnd:
      return "end";
    case Event::kFailed:
      return "failed";
  }
  return "?";
}

std::string key(Key::Kind kind, char32_t ch = 0) {
  return "key " + std::to_string(kind) + " " + std::to_string(ch);
}

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

// The reader's side: opens the terminal, says "open WxH", then says each event that comes, until
// Ctrl-Q; on S is busy for 150 ms, on W wakes itself from another thread, on P draws "明月", on Z
// suspends, on X leaves through exit() and on A aborts, with the terminal still open. Last it says
// whether the terminal's mode is back as it was.
int reader(int report) {
  termios before;
  ::tcgetattr(STDIN_FILENO, &before);
  std::string error;
  std::unique_ptr<Terminal> terminal = Terminal::open(error);
  if (!terminal) {
    say(report, "none " + error);
    return 1;
  }
  const TerminalSize size = terminal->size();
  say(report, "open " + std::to_string(size.columns) + "x" + std::to_string(size.rows));
  for (;;) {
    const Event event = terminal->next(10000);
    say(report, described(event, *terminal));
    if (event.kind == Event::kTimeout || event.kind == Event::kEnd) break;
    if (event.kind != Event::kKey) continue;
    if (event.key == Key{Key::kCtrl, 'q'}) break;
    if (event.key == Key{Key::kChar, 'S'})
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (event.key == Key{Key::kChar, 'W'}) std::thread([&] { terminal->wake(); }).join();
    if (event.key == Key{Key::kChar, 'P'}) terminal->write("明月");
    if (event.key == Key{Key::kChar, 'Z'}) terminal->suspend(Terminal::Stop::kJob);
    if (event.key == Key{Key::kChar, 'X'}) std::exit(3);
    if (event.key == Key{Key::kChar, 'A'}) std::abort();
  }
  terminal.reset();
  termios after;
  ::tcgetattr(STDIN_FILENO, &after);
  say(report, sameMode(before, after) ? "restored" : "not restored");
  return 0;
}

// The child's stdin is its terminal.
int readerOnTty(int report) {
  const int tty = ::open("/dev/tty", O_RDWR);
  ::dup2(tty, STDIN_FILENO);
  return reader(report);
}

TEST(TerminalPosixTest, KeysSizeAndTheScreenGivenBack) {
  Pty pty(readerOnTty);
  ASSERT_TRUE(pty.ready());
  // A terminal that tells no size is taken as 80x24.
  ASSERT_EQ(pty.heard(), "open 80x24");
  EXPECT_EQ(pty.drawn(), kTaken);
  termios raw;
  ASSERT_EQ(::tcgetattr(pty.slave(), &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);

  const struct {
    const char* name;
    std::vector<std::string> typed;  // read apart from one another
    std::vector<std::string> heard;
  } steps[] = {
      {"characters", {"a明"}, {key(Key::kChar, 'a'), key(Key::kChar, U'明')}},
      {"Ctrl-C and Ctrl-Z come as keys",
       {"\x03\x1A"},
       {key(Key::kCtrl, 'c'), key(Key::kCtrl, 'z')}},
      {"Enter as the terminal sends it", {"\r"}, {key(Key::kEnter)}},
      {"a sequence split across reads", {"\x1B[1;", "5C"}, {key(Key::kRight)}},
      {"Esc alone, once the wait has ended", {"\x1B"}, {key(Key::kEscape)}},
      {"a sequence finished while the reader was busy",
       {"S\x1B", "[A"},
       {key(Key::kChar, 'S'), key(Key::kUp)}},
      {"a character split across reads", {"\xE6\x98", "\x8E"}, {key(Key::kChar, U'明')}},
      {"woken from another thread", {"W"}, {key(Key::kChar, 'W'), "wake"}},
  };
  for (const auto& step : steps) {
    for (const std::string& bytes : step.typed) {
      pty.type(bytes);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const std::string& line : step.heard) EXPECT_EQ(pty.heard(), line) << step.name;
  }

  pty.type("P");
  EXPECT_EQ(pty.heard(), key(Key::kChar, 'P'));
  EXPECT_EQ(pty.drawn(), "明月");

  pty.resize(100, 30);
  EXPECT_EQ(pty.heard(), "resize 100x30");

  pty.type("\x11");
  EXPECT_EQ(pty.heard(), key(Key::kCtrl, 'q'));
  EXPECT_EQ(pty.heard(), "restored");
  EXPECT_EQ(pty.drawn(), kGivenBack);
  termios after;
  ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(sameMode(pty.found(), after));
  EXPECT_EQ(pty.status(), 0);
}

TEST(TerminalPosixTest, Signals) {
  Pty pty(readerOnTty);
  ASSERT_TRUE(pty.ready());
  ASSERT_EQ(pty.heard(), "open 80x24");
  pty.drawn();
  const struct {
    const char* name;
    int signal;
    std::string heard;
  } cases[] = {
      {"SIGINT", SIGINT, "interrupt"},
      {"SIGTERM", SIGTERM, "terminate"},
      {"SIGHUP", SIGHUP, "terminate"},
      {"SIGCONT", SIGCONT, "resize 80x24"},
  };
  for (const auto& c : cases) {
    ::kill(pty.child(), c.signal);
    EXPECT_EQ(pty.heard(), c.heard) << c.name;
  }
  // Stopped and continued from outside: the terminal is taken again, and the screen drawn anew.
  ::kill(pty.child(), SIGSTOP);
  ::kill(pty.child(), SIGCONT);
  EXPECT_EQ(pty.heard(), "resize 80x24");
  EXPECT_EQ(pty.drawn(), std::string(kTaken) + std::string(kTaken));
  pty.type("b");
  EXPECT_EQ(pty.heard(), key(Key::kChar, 'b'));
}

// However the program ends with the terminal open, the terminal is given back.
TEST(TerminalPosixTest, GivenBackWhenTheProgramEnds) {
  const struct {
    const char* name;
    const char* typed;
    bool signalled;
    int ending;  // the exit status, or the signal
  } cases[] = {
      {"exit()", "X", false, 3},
      {"abort()", "A", true, SIGABRT},
  };
  for (const auto& c : cases) {
    Pty pty(readerOnTty);
    ASSERT_TRUE(pty.ready());
    ASSERT_EQ(pty.heard(), "open 80x24");
    pty.type(c.typed);
    const int status = pty.status();
    if (c.signalled) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.ending) << c.name;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.ending) << c.name;
    }
    EXPECT_EQ(pty.drawn(), std::string(kTaken) + std::string(kGivenBack)) << c.name;
    termios after;
    ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
    EXPECT_TRUE(sameMode(pty.found(), after)) << c.name;
  }
}

// Where a signal's own handler (a profiler's, say) says what it did.
int handledReport = -1;
void handled(int) { writeAll(handledReport, "handled\n"); }

// A signal whose default action ends the program, sent from outside: the terminal is given back
// first, then the program ends as that signal ends it. One the program was started ignoring, or
// that has a handler of someone else's, is left to that.
TEST(TerminalPosixTest, GivenBackOnASignalThatEndsTheProgram) {
  enum Before { kDefault, kIgnored, kHandled };
  struct Case {
    std::string name;
    int signal;
    Before before;
  };
  // Under a sanitizer the faults are its own: its report, then its exit status.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::vector<int> faults = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#else
  const std::vector<int> faults;
#endif
  std::vector<Case> cases = {
      {"SIGUSR1", SIGUSR1, kDefault},
      {"SIGUSR2", SIGUSR2, kDefault},
      {"SIGALRM", SIGALRM, kDefault},
      {"SIGVTALRM", SIGVTALRM, kDefault},
      {"SIGPROF", SIGPROF, kDefault},
      {"SIGXCPU", SIGXCPU, kDefault},
      {"SIGXFSZ", SIGXFSZ, kDefault},
      {"SIGPOLL", SIGPOLL, kDefault},
      {"SIGTRAP", SIGTRAP, kDefault},
      {"SIGQUIT", SIGQUIT, kDefault},
      {"SIGSEGV", SIGSEGV, kDefault},
      {"SIGBUS", SIGBUS, kDefault},
      {"SIGFPE", SIGFPE, kDefault},
      {"SIGILL", SIGILL, kDefault},
      {"SIGSYS", SIGSYS, kDefault},
      {"SIGSTKFLT", SIGSTKFLT, kDefault},
      {"SIGPWR", SIGPWR, kDefault},
      {"SIGRTMIN", SIGRTMIN, kDefault},
      {"SIGRTMIN+5", SIGRTMIN + 5, kDefault},
      {"SIGRTMAX", SIGRTMAX, kDefault},
      {"SIGUSR1 ignored", SIGUSR1, kIgnored},
      {"SIGPROF handled", SIGPROF, kHandled},
      {"SIGRTMIN handled", SIGRTMIN, kHandled},
  };
  for (const Case& c : cases) {
    if (std::find(faults.begin(), faults.end(), c.signal) != faults.end()) continue;
    Pty pty([&](int report) {
      // Ended by a signal that dumps core, the child leaves none behind.
      const rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      handledReport = report;
      if (c.before != kDefault) std::signal(c.signal, c.before == kIgnored ? SIG_IGN : handled);
      return readerOnTty(report);
    });
    ASSERT_TRUE(pty.ready());
    ASSERT_EQ(pty.heard(), "open 80x24") << c.name;
    ::kill(pty.child(), c.signal);
    if (c.before == kDefault) {
      const int status = pty.status();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
          << c.name << ": status " << status;
      EXPECT_EQ(pty.drawn(), std::string(kTaken) + std::string(kGivenBack)) << c.name;
      termios after;
      ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
      EXPECT_TRUE(sameMode(pty.found(), after)) << c.name;
    } else {
      if (c.before == kHandled) {
        EXPECT_EQ(pty.heard(), "handled") << c.name;
      }
      pty.type("\x11");
      EXPECT_EQ(pty.heard(), key(Key::kCtrl, 'q')) << c.name;
      EXPECT_EQ(pty.heard(), "restored") << c.name;
      EXPECT_EQ(pty.status(), 0) << c.name;
    }
  }
}

// A script without job control, as sh runs one: the reader as a child in the script's own
// process group, waited for without a word on its stops, so that only a stop of the whole group
// reaches the shell that started the script. The reader says "reader PID" first.
int script(int report) {
  const pid_t reader = ::fork();
  if (reader == 0) {
    say(report, "reader " + std::to_string(::getpid()));
    std::_Exit(readerOnTty(report));
  }
  int status;
  while (::waitpid(reader, &status, 0) != reader) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A shell's job control in small: runs `job` (the reader, or a script that runs it) as a job in
// the foreground and, each time the job stops, says whether the terminal is back as it was found,
// then continues it in the foreground (fg).
int shell(int report, int (*run)(int report)) {
  // Ignored as a shell ignores it, to take the terminal back from a stopped job.
  std::signal(SIGTTOU, SIG_IGN);
  const int tty = ::open("/dev/tty", O_RDWR);
  termios found;
  ::tcgetattr(tty, &found);
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(tty, ::getpid());
    std::signal(SIGTTOU, SIG_DFL);
    std::_Exit(run(report));
  }
  ::setpgid(job, job);
  ::tcsetpgrp(tty, job);
  say(report, "job " + std::to_string(job));
  for (;;) {
    int status;
    if (::waitpid(job, &status, WUNTRACED) != job) return 1;
    if (!WIFSTOPPED(status)) return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    termios now;
    ::tcgetattr(tty, &now);
    say(report, sameMode(found, now) ? "stopped, given back" : "stopped, still raw");
    ::tcsetpgrp(tty, job);
    ::kill(-job, SIGCONT);
  }
}

// Whether process `pid` is stopped (its state in /proc is 'T'), or comes to be within `waitMs`.
bool stopped(pid_t pid, int waitMs) {
  for (int k = 0;; k += 10) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t paren = line.rfind(')');
    if (paren != std::string::npos && line.compare(paren + 1, 3, " T ") == 0) return true;
    if (k >= waitMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Ctrl-Z stops the whole job: the reader alone, or the script that started it too, which would
// otherwise wait for the stopped reader while the shell waits for the script. SIGTSTP sent to the
// reader alone stops the reader alone: the script that started it goes on waiting for it.
TEST(TerminalPosixTest, StoppedAndContinuedAsAJob) {
  enum Stops {
    kKey,       // Ctrl-Z as the reader takes it
    kToJob,     // SIGTSTP sent to the job's first process from outside
    kToReader,  // SIGTSTP sent to the reader alone, continued by SIGCONT to it alone
  };
  const struct {
    const char* name;
    int (*job)(int report);
    std::vector<Stops> stops;
  } jobs[] = {
      {"the reader as the job", readerOnTty, {kKey, kToJob}},
      // SIGTSTP from outside to the script would stop it at once, before the reader has given
      // the terminal back, as it would under a real shell.
      {"a script that runs the reader", script, {kKey}},
      {"the reader of a script, stopped alone", script, {kToReader, kKey}},
  };
  for (const auto& c : jobs) {
    Pty pty([&](int report) { return shell(report, c.job); });
    ASSERT_TRUE(pty.ready());
    // The shell's line and the script's come in either order.
    pid_t job = 0, reader = 0;
    for (int k = 0; k < (c.job == script ? 2 : 1); ++k) {
      const std::string line = pty.heard();
      ASSERT_TRUE(line.rfind("job ", 0) == 0 || line.rfind("reader ", 0) == 0) << c.name;
      (line[0] == 'j' ? job : reader) = std::stoi(line.substr(line.find(' ') + 1));
    }
    if (reader == 0) reader = job;
    ASSERT_EQ(pty.heard(), "open 80x24") << c.name;
    EXPECT_EQ(pty.drawn(), kTaken) << c.name;
    for (const Stops stop : c.stops) {
      if (stop == kKey) {
        pty.type("Z");
        EXPECT_EQ(pty.heard(), key(Key::kChar, 'Z')) << c.name;
      }
      if (stop == kToReader) {
        ::kill(reader, SIGTSTP);
        EXPECT_TRUE(stopped(reader, 5000)) << c.name;
        EXPECT_FALSE(stopped(job, 100)) << c.name;
        termios now;
        ASSERT_EQ(::tcgetattr(pty.slave(), &now), 0);
        EXPECT_TRUE(sameMode(pty.found(), now)) << c.name;
        ::kill(reader, SIGCONT);
      } else {
        if (stop == kToJob) ::kill(job, SIGTSTP);
        EXPECT_EQ(pty.heard(), "stopped, given back") << c.name;
      }
      EXPECT_EQ(pty.heard(), "resize 80x24") << c.name;
      EXPECT_EQ(pty.drawn(), std::string(kGivenBack) + std::string(kTaken)) << c.name;
      pty.type("b");
      EXPECT_EQ(pty.heard(), key(Key::kChar, 'b')) << c.name;
    }
    pty.type("\x11");
    EXPECT_EQ(pty.heard(), key(Key::kCtrl, 'q')) << c.name;
    EXPECT_EQ(pty.heard(), "restored") << c.name;
    EXPECT_EQ(pty.status(), 0) << c.name;
  }
}

// A terminal whose type says that it can't move its cursor is not taken, and nothing is drawn on
// it; any other type is.
TEST(TerminalPosixTest, ATerminalThatCantShowTheFullScreen) {
  const struct {
    const char* term;  // nullptr: not set
    const char* error;
  } cases[] = {
      {"dumb", "终端不能全屏显示（TERM=dumb）。"},
      {"", "终端不能全屏显示（TERM=）。"},
      {nullptr, "终端不能全屏显示（没有设 TERM）。"},
      {"xterm-256color", nullptr},
      {"dumb-emacs-ansi", nullptr},
  };
  for (const auto& c : cases) {
    const std::string name = c.term ? c.term : "(not set)";
    Pty pty([&](int report) {
      if (c.term)
        ::setenv("TERM", c.term, 1);
      else
        ::unsetenv("TERM");
      EXPECT_EQ(noFullScreen(), c.error ? c.error : "");
      return readerOnTty(report);
    });
    ASSERT_TRUE(pty.ready());
    if (c.error) {
      EXPECT_EQ(pty.heard(), std::string("none ") + c.error) << name;
      EXPECT_EQ(pty.status(), 1 << 8) << name;
      EXPECT_EQ(pty.drawn(), "") << name;
    } else {
      EXPECT_EQ(pty.heard(), "open 80x24") << name;
      pty.type("\x11");
      EXPECT_EQ(pty.heard(), key(Key::kCtrl, 'q')) << name;
      EXPECT_EQ(pty.heard(), "restored") << name;
    }
  }
}

TEST(TerminalPosixTest, NoTerminal) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    std::string why;
    const bool none = Terminal::open(why) == nullptr;
    std::_Exit(none && why == "没有终端：全屏阅读需要在终端中运行。" ? 0 : 1);
  }
  int status;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tessivar

// A thread started by startWithoutSignals never takes a signal from outside, so that the
// terminal's handlers run on the thread that holds it; the faults stay each thread's own, and the
// caller's mask is as it was.
TEST(TerminalPosixTest, ThreadsStartedWithoutSignals) {
  sigset_t callerBefore, callerAfter, inThread;
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &callerBefore), 0);
  std::thread thread;
  tessivar::startWithoutSignals(
      [&] { thread = std::thread([&] { ::pthread_sigmask(SIG_SETMASK, nullptr, &inThread); }); });
  thread.join();
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &callerAfter), 0);
  for (const int outside :
       {SIGUSR1, SIGALRM, SIGTERM, SIGINT, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH, SIGQUIT, SIGRTMIN})
    EXPECT_TRUE(sigismember(&inThread, outside)) << outside;
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    EXPECT_FALSE(sigismember(&inThread, fault)) << fault;
  for (int signal = 1; signal < NSIG; ++signal)
    EXPECT_EQ(sigismember(&callerAfter, signal), sigismember(&callerBefore, signal)) << signal;
}
