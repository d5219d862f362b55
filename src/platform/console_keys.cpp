/*
 * Turns console key records, one at a time, into keys at the back of a queue. take() drops
 * releases first, then asks byCode() about the virtual key, and classifies the UTF-16 unit only
 * when that has no answer. A high surrogate is the one thing remembered between calls, so one
 * object must see the records in order.
 */
#include "platform/console_keys.h"

#include <algorithm>
#include <optional>

namespace tessivar {
namespace {

std::optional<Key::Kind> byCode(std::uint16_t code) {
  switch (code) {
    case vk::kLeft:
      return Key::kLeft;
    case vk::kRight:
      return Key::kRight;
    case vk::kUp:
      return Key::kUp;
    case vk::kDown:
      return Key::kDown;
    case vk::kHome:
      return Key::kHome;
    case vk::kEnd:
      return Key::kEnd;
    case vk::kPrior:
      return Key::kPageUp;
    case vk::kNext:
      return Key::kPageDown;
    case vk::kDelete:
      return Key::kDelete;
    case vk::kBack:
      return Key::kBackspace;
    case vk::kTab:
      return Key::kTab;
    case vk::kReturn:
      return Key::kEnter;
    case vk::kEscape:
      return Key::kEscape;
    default:
      return std::nullopt;
  }
}

}  // namespace

void ConsoleKeys::take(const KeyRecord& record, std::deque<Key>& keys) {
  const bool altCode = !record.down && record.virtualKey == vk::kMenu && record.unit != 0;
  if (!record.down && !altCode) return;
  std::optional<Key> key;
  const char16_t high = high_;
  // Forgotten before the branches, so that only the very next press can complete the pair; an
  // ordinary release has returned above and leaves it.
  high_ = 0;
  const char16_t unit = record.unit;
  // The record that ends an Alt code can still carry the Alt flag, which would turn its character
  // into kOther.
  const bool alt = !altCode && (record.modifiers & (vk::kLeftAlt | vk::kRightAlt)) != 0;
  const bool ctrl = (record.modifiers & (vk::kLeftCtrl | vk::kRightCtrl)) != 0;
  if (const std::optional<Key::Kind> kind = altCode ? std::nullopt : byCode(record.virtualKey)) {
    key = Key{*kind};
  } else if (unit == 0) {
    return;
  } else if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
    return;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    // 0xD840 then 0xDC00 gives 0x10000 + (0x40 << 10) + 0 = 0x20000.
    key = high == 0
              ? Key{Key::kOther}
              : Key{Key::kChar, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (unit - 0xDC00)};
  } else if (unit == 0x09) {
    key = Key{Key::kTab};
  } else if (unit == 0x0D || unit == 0x0A) {
    key = Key{Key::kEnter};
  } else if (unit == 0x08) {
    key = Key{Key::kBackspace};
  } else if (unit >= 0x01 && unit <= 0x1A) {
    // The units of Tab, Enter and Backspace lie in this range and must be tested before it; 0x03
    // gives 'a' + 2 = 'c'.
    key = Key{Key::kCtrl, static_cast<char32_t>(U'a' + unit - 1)};
  } else if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || (alt && !ctrl)) {
    key = Key{Key::kOther};
  } else {
    key = Key{Key::kChar, unit};
  }
  // A repeat count of 0 still gives one key. `key` is set here, as the branches that leave it
  // empty return.
  for (int k = 0; k < std::max<int>(1, record.repeat); ++k) keys.push_back(*key);
}

}  // namespace tessivar
