// The POSIX console: standard input and output in the locale's character set, UTF-8 when the
// locale is plain ASCII. Text that the character set can't hold is shown as '?' on the way out
// and read as U+FFFD on the way in, so that it can never match part of a character. At a
// terminal, lines are read through libedit: line editing that knows double-width characters,
// and a history of the entries typed in this run.
#include <editline/readline.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/console.h"

namespace tessivar {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The length of the valid UTF-8 character at the start of s, or 0 if none starts there.
std::size_t utf8Length(std::string_view s) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(0);
  if (b < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n || byte(1) < lo || byte(1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return n;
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

// Converts all of `text` with `cd`; where a sequence can't be converted, appends `stand_in`
// and skips one character of it (`width` gives that character's length).
template <typename Width>
std::string convert(iconv_t cd, std::string_view text, std::string_view stand_in, Width width) {
  std::string out;
  char buffer[4096];
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, dst);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out.append(stand_in);
      const std::size_t skip = std::max<std::size_t>(1, width(std::string_view(src, left)));
      src += std::min(skip, left);
      left -= std::min(skip, left);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads one line of standard input without its LF, and without a CR right before that LF.
// A last line without LF still counts as a line. False at the end of input.
bool readLine(std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(stdin)) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  return !line.empty();
}

// The two conversions between UTF-8 and the console's character set, owned.
struct Converters {
  Converters(iconv_t to, iconv_t from) : out(to), in(from) {}
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;
  ~Converters() {
    iconv_close(out);
    iconv_close(in);
  }
  iconv_t out;
  iconv_t in;
};

// Writes UTF-8 text to standard output in the console's character set.
bool show(const Converters* converters, std::string_view text) {
  if (converters == nullptr) return writeAll(STDOUT_FILENO, text);
  return writeAll(STDOUT_FILENO, convert(converters->out, text, "?", utf8Length));
}

// A line typed in the console's character set, as UTF-8.
std::string understood(const Converters* converters, std::string_view raw) {
  if (converters == nullptr) return sanitized(raw);
  return convert(converters->in, raw, kReplacement, [](std::string_view) { return 1; });
}

// Reads a line in the line editor, after `prompt` (one screen line, in the console's character
// set). False at the end of input.
bool editLine(const std::string& prompt, std::string& raw, bool remember) {
  char* typed = ::readline(prompt.c_str());
  if (typed == nullptr) return false;
  raw = typed;
  std::free(typed);
  if (remember && !raw.empty()) ::add_history(raw.c_str());
  return true;
}

}  // namespace

Console openConsole() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  std::shared_ptr<Converters> converters;
  const bool utf8 = same(codeset, "UTF-8") || same(codeset, "UTF8") ||
                    same(codeset, "ANSI_X3.4-1968") || same(codeset, "ASCII");
  if (!utf8) {
    const iconv_t out = iconv_open(codeset, "UTF-8");
    const iconv_t in = iconv_open("UTF-8", codeset);
    if (out != reinterpret_cast<iconv_t>(-1) && in != reinterpret_cast<iconv_t>(-1)) {
      converters = std::make_shared<Converters>(out, in);
    } else {
      if (out != reinterpret_cast<iconv_t>(-1)) iconv_close(out);
      if (in != reinterpret_cast<iconv_t>(-1)) iconv_close(in);
    }
  }
  // A reader at a terminal gets line editing and a history of earlier entries.
  const bool terminal = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  if (terminal) ::using_history();

  Console console;
  console.put = [converters](std::string_view text) { return show(converters.get(), text); };
  console.get = [converters, terminal](std::string_view prompt, std::string& line, bool remember) {
    std::string raw;
    if (terminal) {
      // The editor redraws only the prompt's last screen line; what comes before is written.
      const std::size_t last = prompt.rfind('\n') + 1;  // 0 when there is no line break
      if (!show(converters.get(), prompt.substr(0, last))) return false;
      std::string rest(prompt.substr(last));
      if (converters) rest = convert(converters->out, rest, "?", utf8Length);
      if (!editLine(rest, raw, remember)) return false;
    } else {
      if (!show(converters.get(), prompt) || !readLine(raw)) return false;
    }
    line = understood(converters.get(), raw);
    return true;
  };
  return console;
}

}  // namespace tessivar
