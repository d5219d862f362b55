#include "dialogue/start.h"

namespace tessivar {

void tell(Console& console, const Codepage& codepage) {
  console.text.toUtf8 = [codepage](std::string_view text, std::string& out) {
    codepage.toUtf8(text, out);
  };
  console.text.startsCharacter = [codepage](std::string_view text, std::size_t at,
                                            std::size_t& known) {
    return codepage.startsCharacter(text, at, known);
  };
  console.text.unchanged = codepage.isCharset(console.charset);
}

}  // namespace tessivar
