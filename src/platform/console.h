// The console: text out through one buffer, one line in after each prompt.
//
// The device behind it is a few hooks, filled by openConsole() for the real console and by tests
// with functions of their own. The buffer holds the device's own bytes: text is converted for
// the device as it is written, the dialogue's own texts from UTF-8, the anthology's as the
// program has told (TextForm): through UTF-8, or not at all where the device takes its bytes.
// The console itself knows no code page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/span.h"

namespace tessivar {

// What came of reading a line.
enum class Input { kLine, kEnd, kFailed, kUnshown };

// How the anthology's text is shown, as the program tells it once the code page is known.
struct TextForm {
  // Appends text (whole characters) to `out` as UTF-8; bytes that are not text as U+FFFD.
  std::function<void(std::string_view text, std::string& out)> toUtf8;
  // Whether a character starts at text[at], with `known` as the code page's startsCharacter
  // takes it (platform/codepage.h).
  std::function<bool(std::string_view text, std::size_t at, std::size_t& known)> startsCharacter;
  // Whether text may hold a control character other than a tab or a line break, as the code
  // page's mayHoldControls() tells (platform/codepage.h): true of all that holds one.
  std::function<bool(std::string_view text)> mayHoldControls;
  // The device takes the text's bytes as they are: its character set is the code page.
  bool unchanged = false;
};

struct Console {
  // Appends UTF-8 text to `out` in the device's form.
  std::function<void(std::string_view utf8, std::string& out)> fromUtf8;
  // Hands bytes in the device's form to the device; false when they can't be written.
  std::function<bool(std::string_view bytes)> put;
  // Shows `prompt` (in the device's form), then reads one line into `line` as UTF-8 without its
  // line break. With `remember`, a line editor may offer the line again later (its history).
  // kEnd at the end of input; kFailed when the input can't be read; kUnshown when the prompt
  // can't be shown.
  std::function<Input(std::string_view prompt, std::string& line, bool remember)> get;
  // Writes one line (UTF-8, without its break) where errors go: complain() for the real console.
  std::function<void(std::string_view utf8)> complain;

  // The character set of the device's bytes, as the platform names it (iconv's name for the
  // locale's, UTF-8 for an ASCII locale; CP and the number for Windows' ANSI code page), for the
  // program to compare with the anthology's code page; empty where the device takes no code
  // page's bytes as they are (the Windows console, written in UTF-16).
  std::string charset;
  // The device's line break, for text whose bytes it takes as they are.
  std::string_view lineBreak = "\n";
  TextForm text;  // set by the program before any of the anthology's text is written

  std::string pending;      // written but not yet handed to the device
  bool broken = false;      // a write to the device has failed; nothing more is written
  bool unreadable = false;  // reading the input has failed (not its end)
  bool terminal = false;    // the output is a terminal that shows ANSI colours
  bool colourless = false;  // the output is a console that would show ANSI escapes as text
  // The output is a terminal (a console, on Windows), whatever it shows: the anthology's control
  // characters go to it written out, so that a file's bytes can't drive it.
  bool visibleControls = false;
  bool color = false;  // found text is marked with ANSI colours
};

// The process's standard input and output, speaking the locale's character set. On Linux a write
// to a pipe whose reader has gone fails (SIGPIPE is ignored from here on), so that the program
// ends with the status of a failed write, not by the signal.
Console openConsole();

// Readies the device for the marks of found text, once `console.color` is decided: on Windows,
// when it is set and the output is a console, turns on the console's virtual-terminal processing
// (openConsole() only asks whether it can), and puts the console's mode back as it was found when
// the program ends; elsewhere it does nothing.
void enableColor(Console& console);

// Whether standard input and standard output are both terminals (consoles, on Windows): a run
// where a reader sits, not a script's.
bool interactive();

// Keeps the entries that Console::get reads with `remember` (the query prompt's) between runs, in
// the file at `path` (historyPlace(), platform/file.h), where lines are read through a line
// editor: at a terminal on Linux. Call it once, before the dialogue asks anything. The folders
// above the file that are missing are made (0700), and the file (0600); the last 1000 entries it
// holds are offered first (Up recalls them), then each entry is appended to it as it is read,
// unless it is empty, in the console's character set as the editor holds it, and the file is
// cut back to its last 1000 (runs at once lose none of each other's entries). A file that can't be
// read is not used, one that can't be written no longer written, and no `path` (no home folder
// known) means no file: each with one warning through `console.complain`, at most one a run, and
// the dialogue goes on. A file that can't be cut back (its folder takes no new file) is still
// written, with one warning a run that it grows. Not at a terminal it does nothing, and on Windows
// nothing either: its console keeps its own history within a run, and a configuration file shared
// with Linux is not to bring a warning to every run.
void keepHistory(Console& console, const std::optional<std::string>& path);

// The program's arguments, without its name, as the platform gives them: on Windows UTF-8, from
// the UTF-16 command line, so that any path survives; elsewhere the bytes given, in the locale's
// character set, so that a path opens as it was typed.
std::vector<std::string> arguments(int argc, char** argv);

// An argument, as arguments() gives it, as UTF-8 text: an entry to look up. Bytes that are not
// text in the locale's character set become U+FFFD.
std::string argumentUtf8(std::string_view argument);

// An argument (or any bytes the reader wrote, such as a line of the configuration file) as
// argumentUtf8() gives it, with its control characters written out (text/visible.h): to show in
// a message.
std::string messageText(std::string_view argument);

// Writes one line (UTF-8, without its break) to standard error, in the console's character set.
void complain(std::string_view utf8);

// Buffers UTF-8 text; hands the buffer to the device only when it grows large.
void write(Console& console, std::string_view utf8);

// Buffers text in the anthology's code page, as `console.text` tells: every line break in it (CR
// LF, a lone CR, LF) as one of the device's, and the rest as it is where the device takes it
// unchanged, else through UTF-8 in the device's form. With `console.visibleControls`, its
// control characters but tabs and line breaks (C0, DEL, C1) are written out as visible() writes
// them (text/visible.h), through UTF-8 whatever the device. Large text goes to the device in
// pieces of whole characters, never converted whole.
void writeText(Console& console, std::string_view text);

// Buffers `text` as writeText() does, with the bytes of each of `marks` (offsets into `text`,
// ascending and not overlapping) set off in colour where the console shows colours
// (Console::color).
void writeMarked(Console& console, std::string_view text, const std::vector<Span>& marks);

// Hands everything buffered to the device. False when the device has failed, now or before.
bool flush(Console& console);

// Flushes, shows `prompt` (UTF-8) and reads one line. nullopt at the end of input or when the
// console has failed; `unreadable` then tells which. `remember` as for Console::get.
std::optional<std::string> ask(Console& console, std::string_view prompt, bool remember = false);

// Every line break in `text` (CR LF, a lone CR, LF) appended to `out` as `lf`, the rest as it
// is; for devices that take the code page's bytes unchanged.
void foldBreaks(std::string_view text, std::string& out, std::string_view lf);

}  // namespace tessivar
