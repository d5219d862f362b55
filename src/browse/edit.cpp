/*
 * Turns one key at a time into a change of the reader's state and an Action for the caller.
 * apply() picks the case; movement goes through move(), and removals before the cursor go through
 * eraseBefore(), whose result says whether the entry changed. A changed entry or mode sets the
 * list and the poem back to their tops and returns kSearch without keep(), since `extent` still
 * measures the old results. Moves and keys without effect end in keep(), which brings the state
 * back within `extent`.
 */
#include "browse/edit.h"

#include <algorithm>

namespace tessivar {
namespace {

bool blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Removes entry[from, state.cursor) and leaves the cursor at `from`.
bool eraseBefore(State& state, std::size_t from) {
  // Nothing to remove counts as no change, so Ctrl-U at the start of the entry causes no new
  // search.
  if (from == state.cursor) return false;
  state.entry.erase(from, state.cursor - from);
  state.cursor = from;
  return true;
}

// Moves the selection or the poem by `by` rows (negative: up).
void move(State& state, long long by, const Extent& extent) {
  std::size_t& at = state.focus == Focus::kList ? state.selected : state.poemTop;
  const std::size_t was = at;
  // The offsets are unsigned, so going up takes off at most `at`: from row 2, a page of 5 ends at
  // 0 instead of wrapping round.
  if (by < 0)
    at -= std::min(at, static_cast<std::size_t>(-by));
  else
    at += static_cast<std::size_t>(by);
  // A scroll past the poem's end stops at its last screenful (keep()); one down in the list from
  // its last row stays there.
  if (state.focus != Focus::kList) {
    // Set even when the poem can't move further, as with PgUp at its top: the key alone counts as
    // placing it.
    state.poemPlaced = true;
    return;
  }
  // With an empty list there is no last row to stop at, and `listed - 1` would wrap; keep() sets
  // the selection back to 0 afterwards.
  if (extent.listed > 0) at = std::min(at, extent.listed - 1);
  // Another poem is shown: from its top, until it is placed at its first hit.
  if (at != was) {
    state.poemTop = 0;
    state.poemPlaced = false;
  }
}

}  // namespace

void keep(State& state, const Extent& extent) {
  // A height of 0 is taken as 1; otherwise the window would hold no row and its top would land
  // just past the selection.
  const std::size_t listHeight = std::max<std::size_t>(extent.listHeight, 1);
  state.selected = extent.listed == 0 ? 0 : std::min(state.selected, extent.listed - 1);
  if (state.selected < state.listTop) state.listTop = state.selected;
  // Scrolls just far enough to make the selection the bottom row: selection 5 with 4 rows shown
  // gives top 5 + 1 - 4 = 2.
  if (state.selected >= state.listTop + listHeight) state.listTop = state.selected + 1 - listHeight;
  // No empty rows below the list's last while rows above are hidden.
  const std::size_t lastTop = extent.listed > listHeight ? extent.listed - listHeight : 0;
  state.listTop = std::min(state.listTop, lastTop);
  const std::size_t poemHeight = std::max<std::size_t>(extent.poemHeight, 1);
  const std::size_t lastPoemTop = extent.poemRows > poemHeight ? extent.poemRows - poemHeight : 0;
  state.poemTop = std::min(state.poemTop, lastPoemTop);
  state.cursor = std::min(state.cursor, state.entry.size());
}

Action apply(State& state, const Key& key, const Extent& extent) {
  // Signed, because PgUp passes it negated to move().
  const long long page = static_cast<long long>(std::max<std::size_t>(
      state.focus == Focus::kList ? extent.listHeight : extent.poemHeight, 1));
  bool changed = false;
  switch (key.kind) {
    case Key::kChar:
      if (key.ch < 0x20 || key.ch == 0x7F || (key.ch >= 0x80 && key.ch < 0xA0)) break;
      state.entry.insert(state.cursor++, 1, key.ch);
      changed = true;
      break;
    case Key::kLeft:
      if (state.cursor > 0) --state.cursor;
      break;
    case Key::kRight:
      if (state.cursor < state.entry.size()) ++state.cursor;
      break;
    case Key::kHome:
      state.cursor = 0;
      break;
    case Key::kEnd:
      state.cursor = state.entry.size();
      break;
    case Key::kBackspace:
      // The test for 0 comes first because `cursor - 1` would wrap at the start of the entry.
      changed = state.cursor > 0 && eraseBefore(state, state.cursor - 1);
      break;
    case Key::kDelete:
      if (state.cursor < state.entry.size()) {
        state.entry.erase(state.cursor, 1);
        changed = true;
      }
      break;
    case Key::kUp:
      move(state, -1, extent);
      break;
    case Key::kDown:
      move(state, 1, extent);
      break;
    case Key::kPageUp:
      move(state, -page, extent);
      break;
    case Key::kPageDown:
      move(state, page, extent);
      break;
    case Key::kTab:
      state.focus = state.focus == Focus::kList ? Focus::kPoem : Focus::kList;
      break;
    case Key::kEnter:
      if (extent.listed > 0) return Action::kChoose;
      break;
    case Key::kEscape:
      return Action::kCancel;
    case Key::kCtrl:
      switch (key.ch) {
        case U'c':
          return Action::kBreak;
        case U'z':
          return Action::kSuspend;
        case U'p':
          move(state, -1, extent);
          break;
        case U'n':
          move(state, 1, extent);
          break;
        case U'a':
          state.cursor = 0;
          break;
        case U'e':
          state.cursor = state.entry.size();
          break;
        case U'u':
          changed = eraseBefore(state, 0);
          break;
        case U'w': {
          // Blanks first, then the word before them: in "jing ye  " with the cursor at 9, `from`
          // goes to 7 and then to 5, leaving "jing ".
          std::size_t from = state.cursor;
          while (from > 0 && blank(state.entry[from - 1])) --from;
          while (from > 0 && !blank(state.entry[from - 1])) --from;
          changed = eraseBefore(state, from);
          break;
        }
        case U't':
          state.mode = state.mode == Mode::kExact   ? Mode::kLoose
                       : state.mode == Mode::kLoose ? Mode::kFuzzy
                                                    : Mode::kExact;
          changed = true;
          break;
        default:
          break;
      }
      break;
    case Key::kOther:
      break;
  }
  if (changed) {
    state.selected = state.listTop = state.poemTop = 0;
    state.poemPlaced = false;
    return Action::kSearch;
  }
  keep(state, extent);
  return Action::kNone;
}

}  // namespace tessivar
