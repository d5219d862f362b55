// The anthology as the program holds it: the file's own bytes in its code page, and where its
// section headings are. Lines are found by their breaks, byte by byte, since no code page uses
// CR or LF inside a longer character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/file.h"

namespace tessivar {

// The text is split into lines at LF, at CR LF and at a lone CR; the last line may have no
// break, so no line is empty. Nothing here is changed after loading.
struct Texts {
  Codepage codepage;  // the file's, chosen once: every reader of the text asks it
  File file;
  std::string heading;   // anthology/poems.h's kHeadingMark in the code page; empty if it has none
  std::string title;     // poems.h's kTitleMark in the code page; empty if it has none
  std::string titleEnd;  // poems.h's kTitleEndMark in the code page; empty if it has none
  std::vector<std::size_t> headings;  // the offsets of the section headings' lines, ascending

  std::string_view all() const { return file.bytes(); }
  bool empty() const { return file.size == 0; }
};

// One line: its text is [start, end), its break (CR LF, CR, LF or none) [end, next).
struct Line {
  std::size_t start;
  std::size_t end;
  std::size_t next;
};

// The line that holds the byte at `at` (< the text's size), which is no line break.
Line lineAt(const Texts& texts, std::size_t at);
// The line that starts at `start` (< the text's size).
Line lineFrom(const Texts& texts, std::size_t start);
// The line before `line`, which must not be the first.
Line lineBefore(const Texts& texts, const Line& line);

// The line's text and break, as stored.
inline std::string_view whole(const Texts& texts, const Line& line) {
  return texts.all().substr(line.start, line.next - line.start);
}

}  // namespace tessivar
