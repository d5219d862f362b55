// Keys from the Windows console's key records, as ReadConsoleInputW hands them over when the
// console sends no escape sequences: told by the virtual key code, or by the character typed.
// Platform-neutral, so that a unit test can feed it.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/terminal.h"

namespace tessivar {

// The fields of a KEY_EVENT_RECORD that tell the key, with Windows' values.
struct KeyRecord {
  bool down = true;              // bKeyDown
  std::uint16_t repeat = 1;      // wRepeatCount
  std::uint16_t virtualKey = 0;  // wVirtualKeyCode (VK_LEFT, ...)
  char16_t unit = 0;             // uChar.UnicodeChar
  std::uint32_t modifiers = 0;   // dwControlKeyState (LEFT_CTRL_PRESSED, ...)
};

// Windows' values of the virtual key codes and modifier flags read here.
namespace vk {
constexpr std::uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kMenu = 0x12, kEscape = 0x1B,
                        kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25,
                        kUp = 0x26, kRight = 0x27, kDown = 0x28, kDelete = 0x2E;
constexpr std::uint32_t kRightAlt = 0x1, kLeftAlt = 0x2, kRightCtrl = 0x4, kLeftCtrl = 0x8;
}  // namespace vk

class ConsoleKeys {
 public:
  // Appends the keys of `record` to `keys`: one for each repeat of a key pressed; none for a key
  // let go, for a key that types nothing (Shift alone) and for the first half of a surrogate pair,
  // which is kept for its second. Arrows, Home, End, PgUp, PgDn, Delete, Backspace, Tab, Enter
  // and Esc by their key codes; Ctrl with a letter as kCtrl (Ctrl-H, Ctrl-I and Ctrl-M as
  // Backspace, Tab and Enter, as a terminal sends them); Alt with a key as kOther (Ctrl with Alt
  // is AltGr, which types characters); a character typed with Alt on the numeric keypad, which
  // comes as Alt is let go, as the character.
  void take(const KeyRecord& record, std::deque<Key>& keys);

 private:
  char16_t high_ = 0;  // the first half of a surrogate pair, until its second comes
};

}  // namespace tessivar
