// tessivar: looks up poems in an anthology, Tessivar.txt in the working directory unless the
// command line names another.
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "anthology/poem_index.h"
#include "anthology/read.h"
#include "browse/reader.h"
#include "cli/color.h"
#include "cli/options.h"
#include "dialogue/loop.h"
#include "dialogue/oneshot.h"
#include "dialogue/start.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/terminal.h"
#include "text/message.h"

namespace tessivar {
namespace {

// The command line over the reader's defaults, unless it asks for none (or for help).
Parsed commandLine(const std::vector<std::string>& args) {
  Parsed parsed = parse(args);
  if (!parsed.options || !parsed.options->config) return parsed;
  const Parsed mine = defaults();
  if (!mine.options) return mine;
  if (!mine.warning.empty()) complain(mine.warning);
  return parse(args, *mine.options);
}

// Whether the full-screen reader runs: asked for on the command line, or by the configuration
// file for a run that asks no -q at a terminal that can show it (elsewhere the dialogue runs, as
// it does in a script).
bool browses(const Options& options) {
  return options.browse == Browse::kAsked ||
         (options.browse == Browse::kDefault && options.queries.empty() && interactive() &&
          noFullScreen().empty());
}

// Whether the options read the anthology as poems: the reader options.
bool readsPoems(const Options& options) {
  return options.loose || options.fuzzy || options.poems || options.titles || browses(options);
}

// How the options ask for hits to be looked for and shown, over the anthology's `poems` (under
// the reader options).
Showing showingOf(const Options& options, const PoemIndex* poems) {
  return {.search = {.loose = options.loose,
                     .fuzzy = options.fuzzy,
                     .differences = options.differences,
                     .poems = poems},
          .wholePoems = options.poems,
          .titles = options.titles};
}

// Looks up the command line's entries in the anthology without a dialogue: status 0 when
// something is found, 1 when nothing is, 2 on any failure (the output's included, as a script
// must not take a half-written answer for a whole one).
int lookUp(const Options& options, const Read& anthology, const PoemIndex* poems,
           const Codepage& codepage, Console& console) {
  if (!anthology.texts) {
    console.complain(complaint(options.fn, anthology.failure, codepage));
    return 2;
  }
  std::vector<std::string> entries;
  for (const std::string& query : options.queries) entries.push_back(argumentUtf8(query));
  const Looked found =
      oneShot(*anthology.texts, console, entries, showingOf(options, poems), options.count);
  if (!flush(console)) return 2;
  if (found == Looked::kShrunk) {
    console.complain(complaint(options.fn, Failure{ReadError::kShrunk}, codepage));
    return 2;
  }
  return found == Looked::kSome ? 0 : 1;
}

// Runs the full-screen reader on `terminal`, gives it back, then writes the chosen poem to
// standard output: the reader's status (0 chosen, 1 left with Esc, 130, 143), or 2 on a failure
// (told on standard error, never on standard output, which carries only a chosen poem).
int browseIn(const Options& options, std::unique_ptr<Terminal> terminal, const Texts& texts,
             const PoemIndex& poems, const Codepage& codepage, Console& console) {
  // The colours follow the terminal drawn on, not standard output, which may be a file.
  const Browsing how{.mode = options.fuzzy   ? Mode::kFuzzy
                             : options.loose ? Mode::kLoose
                                             : Mode::kExact,
                     .differences = options.differences,
                     .color = marksInColor(options.color, true, false, std::getenv("NO_COLOR"))};
  const Left left = browse(texts, poems, *terminal, how);
  // The terminal is given back before anything is written: standard output may be the same one.
  terminal.reset();
  switch (left.failed) {
    case Failed::kShrunk:
      console.complain(complaint(options.fn, Failure{ReadError::kShrunk}, codepage));
      return 2;
    case Failed::kUnreadable:
      console.complain(message("读取输入出错。"));
      return 2;
    case Failed::kUnwritable:
      console.complain(message("终端写不进去。"));
      return 2;
    case Failed::kNot:
      break;
  }
  if (!left.poem) return left.status;
  const std::string_view chosen = chosenText(texts, poems, *left.poem);
  writeText(console, chosen);
  // The file's last line may have no break: the shell's prompt goes on a line of its own.
  if (!chosen.ends_with('\n') && !chosen.ends_with('\r')) write(console, "\n");
  if (flush(console)) return 0;
  console.complain(message("选中的诗写不出去：标准输出写不进去。"));
  return 2;
}

// The program, its console open: main() without its last resort.
int run(int argc, char** argv, Console& console) {
  const Parsed parsed = commandLine(arguments(argc, argv));
  if (!parsed.options) {
    if (!parsed.error.empty()) {
      complain(parsed.error);
      return parsed.status;
    }
    write(console, parsed.out);
    return flush(console) ? 0 : 1;
  }
  const Options& options = *parsed.options;
  const std::optional<Codepage> codepage =
      options.encoding.empty() ? defaultCodepage() : codepageNamed(options.encoding);
  if (!codepage) {
    complain(unknownEncoding(options.encoding));
    return 2;
  }
  tell(console, *codepage);
  console.color =
      marksInColor(options.color, console.terminal, console.colourless, std::getenv("NO_COLOR"));
  enableColor(console);

  // The full-screen reader takes the terminal before the anthology is read, which takes a while
  // for a large one, so that keys typed meanwhile are not echoed onto the screen it leaves; it is
  // given back before anything is said.
  std::unique_ptr<Terminal> terminal;
  if (browses(options)) {
    std::string error;
    terminal = Terminal::open(error);
    if (!terminal) {
      console.complain(message(error));
      return 2;
    }
  }
  const Read anthology = read(options.fn, *codepage);
  if (terminal && !anthology.texts) terminal.reset();
  // The reader options read the anthology as poems, indexed once before anything is written;
  // the default dialogue never does.
  std::optional<PoemIndex> index;
  if (anthology.texts && readsPoems(options)) {
    index = indexPoems(*anthology.texts);
    if (!index) {
      terminal.reset();
      console.complain(tooLargeForPoems(options.fn));
      return 2;
    }
  }
  const PoemIndex* poems = index ? &*index : nullptr;
  if (!options.queries.empty()) return lookUp(options, anthology, poems, *codepage, console);
  if (browses(options)) {
    if (!anthology.texts) {
      console.complain(complaint(options.fn, anthology.failure, *codepage));
      return 2;
    }
    return browseIn(options, std::move(terminal), *anthology.texts, *poems, *codepage, console);
  }
  // A file that can't be read is a failure, as grep counts one; an empty one is not.
  if (!start(options.fn, anthology, *codepage, console, poems)) return console.broken ? 1 : 2;
  const Texts& texts = *anthology.texts;
  if (!texts.empty()) {
    if (options.history) keepHistory(console, historyPlace());
    if (!loop(texts, console, showingOf(options, poems))) {
      // The file shrank under the program: what it holds can no longer be shown.
      failed(options.fn, Failure{ReadError::kShrunk}, *codepage, console);
      return 2;
    }
    // Input has ended: leave the shell's prompt on a fresh line.
    write(console, "\n");
    if (console.unreadable) {
      flush(console);
      console.complain(message("读取输入出错。"));
      return 2;
    }
  }
  return flush(console) ? 0 : 1;
}

}  // namespace
}  // namespace tessivar

int main(int argc, char** argv) {
  using namespace tessivar;
  Console console = openConsole();
  // Memory may run out anywhere, in loading a file or in the search (a pasted query of a million
  // words): the program then ends as on any other failure, with a message and status 2, not by
  // abort(). The reader's terminal is given back as the stack unwinds, before the message.
  try {
    return run(argc, argv, console);
  } catch (const std::bad_alloc&) {
    flush(console);
    console.complain(message("内存不够。"));
    return 2;
  }
}
