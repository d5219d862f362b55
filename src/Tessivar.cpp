// tessivar: looks up poems in the anthology Tessivar.txt in the working directory.
#include <string>

#include "anthology/read.h"
#include "platform/console.h"
#include "search/loop.h"

int main() {
  using namespace tessivar;
  Console console = openConsole();
  const std::string fn = std::string(TxtName) + ".txt";
  const Texts texts = read(fn, console);
  if (!texts.empty()) {
    if (!loop(texts, console)) {
      // The file shrank under the program: what it holds can no longer be shown.
      failed(fn, console);
      flush(console);
      return 1;
    }
    // Input has ended: leave the shell's prompt on a fresh line.
    write(console, "\n");
  }
  return flush(console) ? 0 : 1;
}
