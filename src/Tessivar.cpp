// tessivar: looks up poems in an anthology, Tessivar.txt in the working directory unless the
// command line names another.
#include <cstdlib>
#include <string>

#include "anthology/read.h"
#include "cli/options.h"
#include "dialogue/loop.h"
#include "dialogue/start.h"
#include "platform/codepage.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  using namespace tessivar;
  Console console = openConsole();
  const Parsed parsed = parse(arguments(argc, argv));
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
  const char* noColor = std::getenv("NO_COLOR");
  const bool asked =
      options.color == Color::kAlways || (options.color == Color::kAuto && console.terminal &&
                                          (noColor == nullptr || *noColor == '\0'));
  console.color = asked && !console.colourless;
  enableColor(console);

  const Read anthology = read(options.fn, *codepage);
  // A file that can't be read is a failure, as grep counts one; an empty one is not.
  if (!start(options.fn, anthology, *codepage, console)) return console.broken ? 1 : 2;
  const Texts& texts = *anthology.texts;
  if (!texts.empty()) {
    if (!loop(texts, console,
              {.loose = options.loose, .fuzzy = options.fuzzy, .differences = options.differences})) {
      // The file shrank under the program: what it holds can no longer be shown.
      failed(options.fn, Failure{ReadError::kShrunk}, *codepage, console);
      return 2;
    }
    // Input has ended: leave the shell's prompt on a fresh line.
    write(console, "\n");
    if (console.unreadable) {
      flush(console);
      console.complain("tessivar：读取输入出错。");
      return 2;
    }
  }
  return flush(console) ? 0 : 1;
}
