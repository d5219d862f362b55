// The reader's keys: what each does to the state.
#pragma once

#include <cstddef>

#include "browse/state.h"
#include "platform/terminal.h"

namespace tessivar {

// What the reader must do after a key, beyond drawing the screen again.
enum class Action {
  kNone,     // nothing more (a move, a scroll, or a key with no use)
  kSearch,   // the entry or the mode changed: look it up anew
  kChoose,   // Enter on a row: write the chosen poem and leave (status 0)
  kCancel,   // Esc: leave without writing (status 1)
  kBreak,    // Ctrl-C: leave without writing (status 130)
  kSuspend,  // Ctrl-Z: give the terminal back until the program is continued
};

// How far the reader can move: the list's and the poem's rows, and how many of each the screen
// shows (layout.h's panes).
struct Extent {
  std::size_t listed = 0;      // rows in the list
  std::size_t listHeight = 1;  // of them on the screen at once (at least 1)
  std::size_t poemRows = 0;    // the shown poem's rows, as wrapped to its pane
  std::size_t poemHeight = 1;  // of them on the screen at once (at least 1)
};

// Applies `key` to `state`. Typed characters go in at the cursor (no control characters);
// ←/→, Home/End (and Ctrl-A/Ctrl-E, as line editors have them), Backspace, Delete, Ctrl-U (all
// before the cursor) and Ctrl-W (the word before the cursor, with the blanks after it) edit the
// entry; any change to the entry or the mode
// (Ctrl-T: exact, loose, fuzzy, in turn) goes back to the list's first row and the poem's top.
// ↑/↓ and Ctrl-P/Ctrl-N move by one, PgUp/PgDn by a screen: the selection in the list (another
// row: the poem's top), or, with the poem in focus (Tab switches), the poem's rows, which places
// it (State::poemPlaced); a poem from its top is placed again at its first hit. Enter chooses only
// when the list has a row. The state is left within `extent` (keep()).
Action apply(State& state, const Key& key, const Extent& extent);

// Brings `state` within `extent`: the selection on a row of the list (0 when it is empty) and
// shown, the poem not scrolled past its last screenful.
void keep(State& state, const Extent& extent);

}  // namespace tessivar
