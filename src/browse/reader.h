// The full-screen reader (-b): searches as the reader types, lists the poems found and shows the
// chosen one, on a terminal of its own, until the reader leaves.
#pragma once

#include <cstddef>
#include <optional>

#include "anthology/poem_index.h"
#include "anthology/texts.h"
#include "browse/state.h"
#include "platform/terminal.h"

namespace tessivar {

// How the reader starts.
struct Browsing {
  Mode mode = Mode::kExact;
  std::optional<unsigned> differences;  // fuzzy search's, when asked (--fuzzy=N)
  bool color = false;                   // hits in colour (else bold), headings dim
};

// Why the reader failed (status 2).
enum class Failed {
  kNot,
  kShrunk,      // the anthology's file shrank under the program
  kUnreadable,  // the terminal's input can't be read, or has ended (it hung up)
  kUnwritable,  // the screen can't be drawn: the terminal can't be written
};

// How the reader left.
struct Left {
  int status = 0;                   // 0 chosen, 1 Esc, 130 Ctrl-C, 143 terminated, 2 failed
  std::optional<std::size_t> poem;  // with status 0: the chosen poem's number in the index
  Failed failed = Failed::kNot;     // with status 2: why
};

// Runs the reader on `terminal` over `texts` read as `poems` (both outlive the call), until
// Enter on a poem (status 0), Esc (1), Ctrl-C or SIGINT (130), SIGTERM, SIGHUP or the console
// closing (143), or a failure (2): the terminal's input ending or failing, its output failing,
// the file shrinking. The search runs on a thread of its own; every key is answered at once, the
// list filling in as the poems are found. Enter typed before the list of the entry typed is
// known chooses from that list once it is. Writes nothing but to the terminal.
Left browse(const Texts& texts, const PoemIndex& poems, Terminal& terminal, const Browsing& how);

// The chosen poem's bytes as stored, from its first line to its last line that is not empty,
// line breaks included: what Enter writes to standard output.
std::string_view chosenText(const Texts& texts, const PoemIndex& poems, std::size_t poem);

}  // namespace tessivar
