// tessivar: looks up poems in the anthology Tessivar.txt in the working directory.
#include <string>

#include "anthology/read.h"
#include "platform/console.h"
#include "search/loop.h"

int main() {
  using namespace tessivar;
  Console console = openConsole();
  const Texts texts = read(std::string(TxtName) + ".txt", console);
  if (!texts.empty()) {
    loop(texts, console);
    // Input has ended: leave the shell's prompt on a fresh line.
    write(console, "\n");
  }
  return flush(console) ? 0 : 1;
}
