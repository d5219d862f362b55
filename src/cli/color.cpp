/*
 * Settles colour by precedence: a colourless output first, then the option, then terminal and
 * environment.
 */
#include "cli/color.h"

namespace tessivar {

bool marksInColor(Color color, bool terminal, bool colourless, const char* noColor) {
  if (colourless) return false;
  switch (color) {
    case Color::kAlways:
      return true;
    case Color::kNever:
      return false;
    case Color::kAuto:
      // The null test must precede the dereference.
      return terminal && (noColor == nullptr || *noColor == '\0');
  }
  return false;
}

}  // namespace tessivar
