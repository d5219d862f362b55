/*
 * Feeds keys straight to apply(), and extents to keep(), and compares the state left behind, with
 * no terminal or anthology needed. The entry's cases each start from a fresh state. The tests of
 * movement and placing instead carry one state through a list of steps, so a step's expected
 * values depend on those before it and a new step in the middle can change the rest.
 */
#include "browse/edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

Key ch(char32_t c) { return {Key::kChar, c}; }
Key ctrl(char c) { return {Key::kCtrl, static_cast<char32_t>(c)}; }
Key key(Key::Kind kind) { return {kind, 0}; }

// The entry and cursor before the key, then what both must be after it and the action returned.
// Cursors count characters (char32_t), not bytes or screen columns.
struct EditCase {
  const char* name;
  std::u32string entry;
  std::size_t cursor;
  Key key;
  std::u32string entryAfter;
  std::size_t cursorAfter;
  Action action;
};

// kSearch is expected just where the entry's text differs afterwards; a key that finds nothing to
// remove, or only moves the cursor, must give kNone.
TEST(EditTest, KeysEditTheEntry) {
  const std::vector<EditCase> cases = {
      {"typed at the cursor", U"明月", 1, ch(U'清'), U"明清月", 2, Action::kSearch},
      {"a control character is no text", U"明", 1, ch(U'\x1b'), U"明", 1, Action::kNone},
      {"C1 control", U"明", 1, ch(U'\x85'), U"明", 1, Action::kNone},
      {"left", U"明月", 2, key(Key::kLeft), U"明月", 1, Action::kNone},
      {"left at the start", U"明月", 0, key(Key::kLeft), U"明月", 0, Action::kNone},
      {"right at the end", U"明月", 2, key(Key::kRight), U"明月", 2, Action::kNone},
      {"home", U"明月", 2, key(Key::kHome), U"明月", 0, Action::kNone},
      {"end", U"明月", 0, key(Key::kEnd), U"明月", 2, Action::kNone},
      {"backspace", U"明月", 1, key(Key::kBackspace), U"月", 0, Action::kSearch},
      {"backspace at the start", U"明月", 0, key(Key::kBackspace), U"明月", 0, Action::kNone},
      {"delete", U"明月", 0, key(Key::kDelete), U"月", 0, Action::kSearch},
      {"delete at the end", U"明月", 2, key(Key::kDelete), U"明月", 2, Action::kNone},
      {"ctrl-u: all before the cursor", U"明月 故乡", 3, ctrl('u'), U"故乡", 0, Action::kSearch},
      {"ctrl-u at the start", U"明月", 0, ctrl('u'), U"明月", 0, Action::kNone},
      {"ctrl-w: the word before", U"明月 故乡", 5, ctrl('w'), U"明月 ", 3, Action::kSearch},
      {"ctrl-w: blanks then the word", U"jing ye  ", 9, ctrl('w'), U"jing ", 5, Action::kSearch},
      {"ctrl-w: ideographic space", U"明月\u3000故乡", 5, ctrl('w'), U"明月\u3000", 3,
       Action::kSearch},
      {"ctrl-w inside a word", U"明月故乡", 2, ctrl('w'), U"故乡", 0, Action::kSearch},
      {"esc", U"明", 1, key(Key::kEscape), U"明", 1, Action::kCancel},
      {"ctrl-c", U"明", 1, ctrl('c'), U"明", 1, Action::kBreak},
      {"ctrl-z", U"明", 1, ctrl('z'), U"明", 1, Action::kSuspend},
      {"an unknown key", U"明", 1, key(Key::kOther), U"明", 1, Action::kNone},
  };
  for (const EditCase& c : cases) {
    State state;
    state.entry = c.entry;
    state.cursor = c.cursor;
    // The list has rows, but no case here depends on them: Enter and the moves have their own
    // tests.
    const Action action = apply(state, c.key, Extent{.listed = 3, .listHeight = 2});
    EXPECT_EQ(state.entry, c.entryAfter) << c.name;
    EXPECT_EQ(state.cursor, c.cursorAfter) << c.name;
    EXPECT_EQ(action, c.action) << c.name;
  }
}

// The three positions start away from 0, so the reset shows; the two further Ctrl-T presses then
// complete the round of modes back to kExact.
TEST(EditTest, ChangingTheEntryOrModeStartsAtTheTop) {
  State state;
  state.selected = 5;
  state.listTop = 4;
  state.poemTop = 7;
  const Extent extent{.listed = 10, .listHeight = 3, .poemRows = 20, .poemHeight = 5};
  EXPECT_EQ(apply(state, ctrl('t'), extent), Action::kSearch);
  EXPECT_EQ(state.mode, Mode::kLoose);
  // The values are unsigned, so one sum checks all three: it is 0 here when each of them is.
  EXPECT_EQ(state.selected + state.listTop + state.poemTop, 0u);
  apply(state, ctrl('t'), extent);
  EXPECT_EQ(state.mode, Mode::kFuzzy);
  apply(state, ctrl('t'), extent);
  EXPECT_EQ(state.mode, Mode::kExact);
}

// The state is the same both times; the number of rows listed alone decides whether Enter chooses.
TEST(EditTest, EnterChoosesOnlyARow) {
  State state;
  EXPECT_EQ(apply(state, key(Key::kEnter), Extent{.listed = 0}), Action::kNone);
  EXPECT_EQ(apply(state, key(Key::kEnter), Extent{.listed = 1}), Action::kChoose);
}

// Moves in the list and in the poem stay within their bounds, and what is selected stays shown.
TEST(EditTest, MovesStayInBounds) {
  // These sizes give the limits that the steps run into: selection 9, list top 10 - 4 = 6, poem
  // top 12 - 5 = 7.
  const Extent extent{.listed = 10, .listHeight = 4, .poemRows = 12, .poemHeight = 5};
  // The key, and where the selection and the two tops must be once it is applied.
  struct Step {
    Key key;
    std::size_t selected, listTop, poemTop;
  };
  State state;
  // Not 0, so that the first step can show that Up on the first row leaves the poem's scroll
  // alone, and the second that a new selection clears it.
  state.poemTop = 3;
  const std::vector<Step> steps = {
      {key(Key::kUp), 0, 0, 3},        // nothing above the first row; the poem stays
      {key(Key::kDown), 1, 0, 0},      // another poem, shown from its top
      {key(Key::kPageDown), 5, 2, 0},  // a screenful down, the selection shown at the bottom
      {key(Key::kPageDown), 9, 6, 0},  // not past the last row
      {key(Key::kDown), 9, 6, 0},     {ctrl('p'), 8, 6, 0},
      {key(Key::kPageUp), 4, 4, 0},   {ctrl('n'), 5, 4, 0},
      {key(Key::kTab), 5, 4, 0},  // to the poem: its rows move now
      {key(Key::kDown), 5, 4, 1},     {key(Key::kPageDown), 5, 4, 6},
      {key(Key::kPageDown), 5, 4, 7},  // its last screenful: 12 rows, 5 shown
      {key(Key::kPageUp), 5, 4, 2},   {key(Key::kPageUp), 5, 4, 0},
      {key(Key::kTab), 5, 4, 0},      {key(Key::kUp), 4, 4, 0},
  };
  // The state carries over. From row 1, PgDn adds 4 to reach row 5, and the list's top becomes 5 +
  // 1 - 4 = 2; later, PgUp from row 8 reaches row 4, above the top of 6, so the top follows to 4.
  for (std::size_t k = 0; k < steps.size(); ++k) {
    apply(state, steps[k].key, extent);
    EXPECT_EQ(state.selected, steps[k].selected) << "step " << k;
    EXPECT_EQ(state.listTop, steps[k].listTop) << "step " << k;
    EXPECT_EQ(state.poemTop, steps[k].poemTop) << "step " << k;
  }
}

// Once the reader scrolls the poem, it stays where they put it (the reader does not place it at
// its first hit); another poem, entry or mode is placed anew.
TEST(EditTest, APoemScrolledIsPlaced) {
  const Extent extent{.listed = 10, .listHeight = 4, .poemRows = 30, .poemHeight = 5};
  struct Step {
    Key key;
    bool placed;
  };
  // Tab leaves the flag as it was. The first PgUp finds the poem already at its top and still
  // places it. Typing and Ctrl-T clear the flag but keep the focus on the poem, so the PgDn after
  // each scrolls it. The last Up does not clear it: typing had set the selection to 0, so no other
  // poem is shown.
  const std::vector<Step> steps = {
      {key(Key::kTab), false},     {key(Key::kDown), true},     {key(Key::kTab), true},
      {key(Key::kDown), false},    {key(Key::kTab), false},     {key(Key::kPageUp), true},
      {ch(U'月'), false},          {key(Key::kPageDown), true}, {ctrl('t'), false},
      {key(Key::kPageDown), true}, {key(Key::kTab), true},      {key(Key::kUp), true},
  };
  State state;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    apply(state, steps[k].key, extent);
    EXPECT_EQ(state.poemPlaced, steps[k].placed) << "step " << k;
  }
}

TEST(EditTest, KeepFollowsAListThatShrinks) {
  State state;
  state.selected = 40;
  state.listTop = 38;
  state.poemTop = 9;
  // Selection 40 becomes 2, the last of 3 rows. The list's top first follows it from 38 to 2, then
  // drops to 0 because all 3 rows fit in 5. The poem's 4 rows fit too, so its top also returns to
  // 0.
  keep(state, Extent{.listed = 3, .listHeight = 5, .poemRows = 4, .poemHeight = 5});
  EXPECT_EQ(state.selected, 2u);
  EXPECT_EQ(state.listTop, 0u);
  EXPECT_EQ(state.poemTop, 0u);
  // An empty list has no last row, so the selection must be 0 rather than the wrapped value of 0 -
  // 1.
  keep(state, Extent{.listed = 0, .listHeight = 5});
  EXPECT_EQ(state.selected, 0u);
}

}  // namespace
}  // namespace tessivar
