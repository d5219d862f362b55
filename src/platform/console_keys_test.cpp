/*
 * Feeds lists of key records to a ConsoleKeys and compares the keys that come out with the
 * expected ones. pressed() builds the usual record, and shown() turns both queues into text, so
 * that a mismatch prints readably. The cases cover the key codes, modifiers, repeats, Alt codes
 * and surrogate pairs, the last needing two records in a row.
 */
#include "platform/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

// Writes the kind as its number, then the character's code if it isn't 0: 'a' ends in ":97 ". Keys
// that differ in kind or character therefore differ in text.
std::string shown(const std::deque<Key>& keys) {
  std::string out;
  for (const Key& key : keys) {
    out += std::to_string(key.kind);
    if (key.ch) out += ':' + std::to_string(key.ch);
    out += ' ';
  }
  return out;
}

// Makes a press with a repeat count of 1; cases that need a release or another count spell out the
// whole record.
KeyRecord pressed(std::uint16_t code, char16_t unit = 0, std::uint32_t modifiers = 0) {
  return {true, 1, code, unit, modifiers};
}

// Where one record yields nothing, the expected queue is empty or holds only what the later record
// gives: 0xD840 followed by 明 leaves just 明.
TEST(ConsoleKeysTest, RecordsAsKeys) {
  const std::uint32_t ctrl = vk::kLeftCtrl, alt = vk::kLeftAlt;
  const struct {
    const char* name;
    std::vector<KeyRecord> records;
    std::deque<Key> keys;
  } cases[] = {
      {"by key code",
       {pressed(vk::kLeft), pressed(vk::kRight), pressed(vk::kUp), pressed(vk::kDown),
        pressed(vk::kHome), pressed(vk::kEnd), pressed(vk::kPrior), pressed(vk::kNext),
        pressed(vk::kDelete), pressed(vk::kBack, 0x08), pressed(vk::kTab, 0x09),
        pressed(vk::kReturn, 0x0D), pressed(vk::kEscape, 0x1B)},
       {{Key::kLeft},
        {Key::kRight},
        {Key::kUp},
        {Key::kDown},
        {Key::kHome},
        {Key::kEnd},
        {Key::kPageUp},
        {Key::kPageDown},
        {Key::kDelete},
        {Key::kBackspace},
        {Key::kTab},
        {Key::kEnter},
        {Key::kEscape}}},
      {"with modifiers, the same keys", {pressed(vk::kRight, 0, ctrl)}, {{Key::kRight}}},
      {"characters",
       {pressed('A', u'a'), pressed(0, u'明')},
       {{Key::kChar, 'a'}, {Key::kChar, U'明'}}},
      {"a key let go types nothing", {{false, 1, 'A', u'a', 0}}, {}},
      {"Shift alone types nothing", {pressed(0x10)}, {}},
      {"repeated",
       {{true, 3, 'A', u'a', 0}},
       {{Key::kChar, 'a'}, {Key::kChar, 'a'}, {Key::kChar, 'a'}}},
      {"Ctrl with a letter",
       {pressed('C', 0x03, ctrl), pressed('Z', 0x1A, ctrl), pressed('I', 0x09, ctrl)},
       {{Key::kCtrl, 'c'}, {Key::kCtrl, 'z'}, {Key::kTab}}},
      {"Alt with a letter; AltGr types",
       {pressed('X', u'x', alt), pressed('Q', u'@', alt | ctrl)},
       {{Key::kOther}, {Key::kChar, '@'}}},
      {"a character typed on the keypad with Alt",
       {{false, 1, vk::kMenu, u'é', alt}},
       {{Key::kChar, U'é'}}},
      {"a surrogate pair", {pressed(0, 0xD840), pressed(0, 0xDC00)}, {{Key::kChar, 0x20000}}},
      {"a lone second half", {pressed(0, 0xDC00)}, {{Key::kOther}}},
      {"a first half not followed by its second",
       {pressed(0, 0xD840), pressed(0, u'明')},
       {{Key::kChar, U'明'}}},
  };
  for (const auto& c : cases) {
    // A new reader for each case, so that a first half left waiting by one can't join the next.
    ConsoleKeys reader;
    std::deque<Key> keys;
    for (const KeyRecord& record : c.records) reader.take(record, keys);
    EXPECT_EQ(shown(keys), shown(c.keys)) << c.name;
  }
}

}  // namespace
}  // namespace tessivar
