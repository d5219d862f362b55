/*
 * Builds one string that takes the terminal from an earlier frame to a new one. A row equal to the
 * same row of the earlier frame is skipped; a differing one is written whole from column 1, each
 * piece in its own style.
 */
#include "browse/draw.h"

#include <string_view>

namespace tessivar {
namespace {

std::string_view styleOn(Style style, bool color) {
  switch (style) {
    case Style::kPlain:
      return "";
    case Style::kChosen:
      return "\x1b[7m";
    case Style::kHit:
      return color ? "\x1b[1;31m" : "\x1b[1m";
    case Style::kFaint:
      return color ? "\x1b[2m" : "";
  }
  return "";
}

}  // namespace

std::string draw(const Frame& now, const Frame* before, bool color) {
  std::string out = "\x1b[?25l";
  if (!before) out += "\x1b[0m\x1b[2J";
  for (std::size_t k = 0; k < now.rows.size(); ++k) {
    const Row& row = now.rows[k];
    if (before && k < before->rows.size() && before->rows[k] == row) continue;
    out += "\x1b[" + std::to_string(k + 1) + ";1H";
    for (const Styled& piece : row.styled) {
      const std::string_view on = styleOn(piece.style, color);
      out += on;
      out += piece.text;
      // The reset ends the style here, so reverse video or colour can't run on into the next
      // piece.
      if (!on.empty()) out += "\x1b[0m";
    }
  }
  out += "\x1b[" + std::to_string(now.cursorRow + 1) + ";" + std::to_string(now.cursorColumn + 1) +
         "H\x1b[?25h";
  return out;
}

}  // namespace tessivar
