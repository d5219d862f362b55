// The POSIX console: standard input and output in the locale's character set, UTF-8 when the
// locale is plain ASCII. Text that the character set can't hold is shown as '?' on the way out
// and read as U+FFFD on the way in, so that it can never match part of a character. At a
// terminal, lines are read through libedit: line editing that knows double-width characters, and
// a history of the entries typed in this run, and of earlier runs' where the reader asks for it
// (keepHistory()).
#include <editline/readline.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/console.h"
#include "platform/fd_posix.h"
#include "platform/history_posix.h"
#include "platform/iconv_posix.h"
#include "text/caseless.h"
#include "text/message.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool same(const char* a, const char* b) { return caselessEqual(a, b); }

bool isAscii(const char* codeset) {
  return same(codeset, "ANSI_X3.4-1968") || same(codeset, "ASCII");
}

// Whether the console speaks UTF-8 in the locale's character set `codeset`: plain ASCII is taken
// as UTF-8.
bool speaksUtf8(const char* codeset) {
  return same(codeset, "UTF-8") || same(codeset, "UTF8") || isAscii(codeset);
}

// `text` with every byte that starts no valid UTF-8 character replaced by U+FFFD.
std::string sanitized(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t n = utf8Length(text);
    if (n == 0) {
      out.append(kReplacement);
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

// Reads one line of standard input without its LF, and without a CR right before that LF.
// A last line without LF still counts as a line. kEnd at the end of input, kFailed when reading
// fails.
Input readLine(std::string& line) {
  line.clear();
  for (;;) {
    const int c = std::getc(stdin);
    if (c == EOF) {
      if (std::ferror(stdin)) {
        if (errno != EINTR) return Input::kFailed;
        std::clearerr(stdin);
        continue;
      }
      return line.empty() ? Input::kEnd : Input::kLine;
    }
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return Input::kLine;
    }
    line.push_back(static_cast<char>(c));
  }
}

// The console's character set, where it is not UTF-8: the conversions to and from it.
struct Charset {
  std::string name;
  iconv_t out;  // from UTF-8
  iconv_t in;   // to UTF-8
};

void fromUtf8(const Charset* charset, std::string_view utf8, std::string& out) {
  if (charset == nullptr)
    out.append(utf8);
  else
    convert(charset->out, utf8, out, "?", utf8Length);
}

// A line typed in the console's character set, as UTF-8.
std::string understood(const Charset* charset, std::string_view raw) {
  if (charset == nullptr) return sanitized(raw);
  std::string out;
  convert(charset->in, raw, out, kReplacement, [](std::string_view) { return std::size_t{1}; });
  return out;
}

// The file that keeps the entries remembered between runs, once keepHistory() has named it, and
// where a failure to write it is told. libedit's history is the process's own, and so is its file:
// editLine() appends to it, from the console's input hook, which keepHistory() can't reach once
// openConsole() has made it.
struct Kept {
  std::string path;
  std::function<void(std::string_view utf8)> complain;
  bool uncut = false;     // told that the file could not be cut back
  bool unlocked = false;  // told that another run holds its lock: later entries don't wait
};
std::optional<Kept> kept;

std::string unwritable(const std::string& path) {
  return message("写不了历史文件 " + messageText(path) + "，输入的查询不再记下。");
}

// Reads a line in the line editor, after `prompt` (one screen line, in the console's character
// set). False at the end of input.
bool editLine(const std::string& prompt, std::string& raw, bool remember) {
  char* typed = ::readline(prompt.c_str());
  if (typed == nullptr) return false;
  raw = typed;
  std::free(typed);
  if (remember && !raw.empty()) {
    ::add_history(raw.c_str());
    const Appended appended =
        kept ? appendHistory(kept->path, raw, kHistoryKept,
                             kept->unlocked ? std::chrono::milliseconds(0) : kHistoryWait)
             : Appended::kDone;
    if (appended == Appended::kFailed || appended == Appended::kUnread) {
      kept->complain(
          appended == Appended::kFailed
              ? unwritable(kept->path)
              : message("读不了历史文件 " + messageText(kept->path) + "，输入的查询不再记下。"));
      kept.reset();
    } else if (appended == Appended::kUncut && !kept->uncut) {
      // Entries are still kept, but the file grows: the reader is to know why.
      kept->complain(message("截短不了历史文件 " + messageText(kept->path) +
                             "（它所在的文件夹里建不了新文件），记下的查询会超过 " +
                             std::to_string(kHistoryKept) + " 条。"));
      kept->uncut = true;
    } else if (appended == Appended::kUnlocked && !kept->unlocked) {
      kept->complain(message("锁不上历史文件 " + messageText(kept->path) +
                             "（另一个 tessivar 锁着它不放），输入的查询不加锁照样记下。"));
      kept->unlocked = true;
    }
  }
  return true;
}

bool editing() { return interactive(); }

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string argumentUtf8(std::string_view argument) {
  const char* codeset = nl_langinfo(CODESET);
  const iconv_t in = converter("UTF-8", codeset);
  if (speaksUtf8(codeset) || in == reinterpret_cast<iconv_t>(-1)) return sanitized(argument);
  std::string out;
  convert(in, argument, out, kReplacement, [](std::string_view) { return std::size_t{1}; });
  return out;
}

void complain(std::string_view utf8) {
  std::string line;
  const char* codeset = nl_langinfo(CODESET);
  const iconv_t out = converter(codeset, "UTF-8");
  if (out == reinterpret_cast<iconv_t>(-1) || speaksUtf8(codeset))
    line = utf8;
  else
    convert(out, utf8, line, "?", utf8Length);
  line += '\n';
  writeAll(STDERR_FILENO, line);
}

void enableColor(Console&) {}

void keepHistory(Console& console, const std::optional<std::string>& path) {
  if (!editing() || kept) return;
  if (!path) {
    console.complain(
        message("不知道历史文件该放在哪里"
                "（HOME 没有设，或者不是绝对路径），输入的查询不会记下。"));
    return;
  }
  const std::optional<std::vector<std::string>> entries = readHistory(*path, kHistoryKept);
  if (!entries) {
    console.complain(message("读不了历史文件 " + messageText(*path) + "，没有用它。"));
    return;
  }
  ::stifle_history(static_cast<int>(kHistoryKept));
  // The line editor stops going back at an entry that is not text in the locale's character set
  // (one typed at a terminal of another): such entries are left out, not the older ones.
  for (const std::string& entry : *entries)
    if (std::mbstowcs(nullptr, entry.c_str(), 0) != static_cast<std::size_t>(-1))
      ::add_history(entry.c_str());
  // Entries read stay offered though the file can't take new ones (a file of mode 0400).
  if (!readyHistory(*path)) {
    console.complain(unwritable(*path));
    return;
  }
  kept = Kept{*path, console.complain};
}

bool interactive() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

Console openConsole() {
  // A standard stream closed by the caller would otherwise be the next file opened (the
  // anthology read as the reader's input, say): each takes /dev/null opened the wrong way round,
  // so that reading it or writing it fails as a closed stream does.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
      ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
  // A reader that goes away (`| head -c1`) makes the next write fail, as a full disk does, rather
  // than end the program, whatever the caller left SIGPIPE as: the exit status then says that
  // the output is not whole (1 for the dialogue, 2 for -q and the reader's chosen poem).
  std::signal(SIGPIPE, SIG_IGN);
  std::setlocale(LC_ALL, "");
  // The C and POSIX locales are plain ASCII: the console takes them to speak UTF-8, and the line
  // editor, which decodes keys with the process's locale, must do so too.
  if (isAscii(nl_langinfo(CODESET)) && std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
    std::setlocale(LC_CTYPE, "C.utf8");
  const char* codeset = nl_langinfo(CODESET);
  std::shared_ptr<const Charset> charset;
  const bool utf8 = speaksUtf8(codeset);
  if (!utf8) {
    const iconv_t out = converter(codeset, "UTF-8");
    const iconv_t in = converter("UTF-8", codeset);
    if (out != reinterpret_cast<iconv_t>(-1) && in != reinterpret_cast<iconv_t>(-1))
      charset = std::make_shared<Charset>(Charset{codeset, out, in});
  }
  // A reader at a terminal gets line editing and a history of earlier entries. Tab completes
  // nothing: the line editor's own completion offers the working directory's file names, which
  // are never what the reader looks for.
  const bool terminal = editing();
  if (terminal) {
    ::using_history();
    rl_completion_entry_function = [](const char*, int) -> char* { return nullptr; };
  }

  Console console;
  const char* term = std::getenv("TERM");
  console.visibleControls = ::isatty(STDOUT_FILENO);
  console.terminal =
      console.visibleControls && !(term != nullptr && std::strcmp(term, "dumb") == 0);
  console.fromUtf8 = [charset](std::string_view text, std::string& out) {
    fromUtf8(charset.get(), text, out);
  };
  // Without a conversion of its own, the device is written UTF-8.
  console.charset = charset != nullptr ? charset->name : "UTF-8";
  console.put = [](std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes); };
  console.complain = [](std::string_view utf8) { complain(utf8); };
  console.get = [charset, terminal](std::string_view prompt, std::string& line, bool remember) {
    std::string raw;
    if (terminal) {
      // The editor redraws only the prompt's last screen line; what comes before is written.
      const std::size_t last = prompt.rfind('\n') + 1;  // 0 when there is no line break
      if (!writeAll(STDOUT_FILENO, prompt.substr(0, last))) return Input::kUnshown;
      if (!editLine(std::string(prompt.substr(last)), raw, remember)) return Input::kEnd;
    } else {
      if (!writeAll(STDOUT_FILENO, prompt)) return Input::kUnshown;
      if (const Input read = readLine(raw); read != Input::kLine) return read;
    }
    line = understood(charset.get(), raw);
    return Input::kLine;
  };
  return console;
}

}  // namespace tessivar
