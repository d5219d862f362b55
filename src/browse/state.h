// What the full-screen reader holds between keys: the entry being typed, the mode, and where the
// reader is in the list and in the poem. Plain data; edit.h changes it, layout.h shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessivar {

// How the entry is looked for: as typed, loosely (-l), or fuzzily (-Z).
enum class Mode : std::uint8_t { kExact, kLoose, kFuzzy };

// Where ↑/↓, PgUp and PgDn go: to the list of poems, or to the shown poem.
enum class Focus : std::uint8_t { kList, kPoem };

struct State {
  std::u32string entry;    // as typed
  std::size_t cursor = 0;  // where the next character goes: 0 to entry.size()
  Mode mode = Mode::kExact;
  Focus focus = Focus::kList;
  std::size_t selected = 0;  // the chosen row of the list (0 when it is empty)
  std::size_t listTop = 0;   // the list's first row on the screen
  std::size_t poemTop = 0;   // the poem's first row on the screen, of its rows as wrapped
  // The poem has been placed since it was chosen (another row, entry or mode): at its first hit,
  // once the hits are marked (layout.h's openingTop()), or where the reader has scrolled it.
  bool poemPlaced = false;
};

// The mode's name, as the top line shows it.
inline const char* modeName(Mode mode) {
  switch (mode) {
    case Mode::kExact:
      return "精确";
    case Mode::kLoose:
      return "宽松";
    case Mode::kFuzzy:
      return "模糊";
  }
  return "";
}

}  // namespace tessivar
