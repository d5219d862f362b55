/*
 * Checks that KeyDecoder turns terminal bytes into the expected keys, wherever the reads happen to
 * split them. Tables pair a byte string with its keys; the bytes go in through feed(), held ones
 * are released by expire(), and next() is called until it runs dry. Both key lists are then turned
 * into text and compared. One table holds input that must need no wait, another input that must
 * stay held until expire(). The last test feeds pseudo-random bytes and checks only that nothing
 * stays held and that the key count is plausible.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

Key ch(char32_t c) { return {Key::kChar, c}; }
Key ctrl(char c) { return {Key::kCtrl, static_cast<char32_t>(c)}; }
// `ch` stays 0 in these, so shown() prints the kind alone.
const Key kUp{Key::kUp}, kDown{Key::kDown}, kLeft{Key::kLeft}, kRight{Key::kRight};
const Key kHome{Key::kHome}, kEnd{Key::kEnd}, kPageUp{Key::kPageUp}, kPageDown{Key::kPageDown};
const Key kDelete{Key::kDelete}, kBackspace{Key::kBackspace}, kTab{Key::kTab};
const Key kEnter{Key::kEnter}, kEscape{Key::kEscape}, kOther{Key::kOther};

// Spells keys as text so that a failed comparison can be read: ch('a') gives "0:97 ", kUp gives "4
// ".
std::string shown(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& key : keys) {
    out += std::to_string(key.kind);
    if (key.ch) out += ':' + std::to_string(key.ch);
    out += ' ';
  }
  return out;
}

// Empties the ready queue only; bytes still held stay in the decoder.
std::vector<Key> drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (const std::optional<Key> key = decoder.next()) keys.push_back(*key);
  return keys;
}

// The keys of `pieces`, fed one after the other with nothing in between; then, with `wait`, the
// 50 ms wait for more ends.
std::vector<Key> keysOf(const std::vector<std::string>& pieces, bool wait) {
  KeyDecoder decoder;
  for (const std::string& piece : pieces) decoder.feed(piece);
  // Without `wait`, a key still held is missing from the result, so the comparison also fails when
  // a whole key is held back.
  if (wait) decoder.expire();
  return drain(decoder);
}

// Bytes that make whole keys: they come out without waiting, however the bytes are cut into reads.
TEST(KeysTest, WholeKeysHoweverTheBytesAreRead) {
  const struct {
    const char* name;
    // A std::string, not a char pointer, so that a case can contain a NUL byte by giving its
    // length.
    std::string bytes;
    // Broken input counts too: E6 98 is held as the start of a character until z shows that it
    // isn't one, then gives one kOther a byte, and z follows.
    std::vector<Key> keys;
  } cases[] = {
      {"ASCII", "a Z~", {ch('a'), ch(' '), ch('Z'), ch('~')}},
      {"CJK and beyond the BMP", "明月\xF0\xA0\x80\x80", {ch(U'明'), ch(U'月'), ch(0x20000)}},
      {"an ambiguous-width character", "□", {ch(U'□')}},
      {"Tab, Enter as CR and as LF", "\t\r\n", {kTab, kEnter, kEnter}},
      {"Backspace as DEL and as BS", "\x7F\x08", {kBackspace, kBackspace}},
      {"Ctrl with a letter",
       "\x01\x03\x0E\x10\x14\x15\x17\x1A",
       {ctrl('a'), ctrl('c'), ctrl('n'), ctrl('p'), ctrl('t'), ctrl('u'), ctrl('w'), ctrl('z')}},
      {"other controls", std::string("\0\x1C\x1F", 3), {kOther, kOther, kOther}},
      {"xterm's arrows", "\x1B[A\x1B[B\x1B[C\x1B[D", {kUp, kDown, kRight, kLeft}},
      {"arrows in application mode (SS3)", "\x1BOA\x1BOB\x1BOC\x1BOD", {kUp, kDown, kRight, kLeft}},
      {"arrows with modifiers", "\x1B[1;5C\x1B[1;2D\x1B[1;3A\x1BO5B", {kRight, kLeft, kUp, kDown}},
      {"rxvt's arrows with modifiers", "\x1B[a\x1BOd", {kUp, kLeft}},
      {"Home in each form",
       "\x1B[H\x1B[1~\x1B[7~\x1BOH\x1B[1;5H\x1B[7^",
       {kHome, kHome, kHome, kHome, kHome, kHome}},
      {"End in each form", "\x1B[F\x1B[4~\x1B[8~\x1BOF\x1B[8$", {kEnd, kEnd, kEnd, kEnd, kEnd}},
      {"PgUp, PgDn, Delete", "\x1B[5~\x1B[6~\x1B[3~", {kPageUp, kPageDown, kDelete}},
      {"with modifiers", "\x1B[5;5~\x1B[3;2~\x1B[6^", {kPageUp, kDelete, kPageDown}},
      {"Insert, F1 to F12, Shift-Tab",
       "\x1B[2~\x1BOP\x1B[11~\x1B[24~\x1B[1;2P\x1B[Z",
       {kOther, kOther, kOther, kOther, kOther, kOther}},
      {"the Linux console's F1", "\x1B[[A!", {kOther, ch('!')}},
      {"a mouse report, X10 and SGR", "\x1B[M !!\x1B[<0;12;5Mx", {kOther, kOther, ch('x')}},
      {"Alt with a letter, with a CJK character", "\x1Bx\x1B明y", {kOther, kOther, ch('y')}},
      {"Alt with an arrow as rxvt sends it", "\x1B\x1B[A\x1B\x1BOBq", {kOther, kOther, ch('q')}},
      {"Esc twice, then a letter", "\x1B\x1Bq", {kEscape, kOther}},
      {"a sequence cut by another ESC", "\x1B[1;\x1B[A", {kOther, kUp}},
      {"a sequence cut by a CJK character", "\x1B[2明", {kOther, ch(U'明')}},
      {"invalid UTF-8: one key a bad byte",
       "\x80\xFF\xC0\xAF\xED\xA0\x80z",
       {kOther, kOther, kOther, kOther, kOther, kOther, kOther, ch('z')}},
      {"a character cut by another", "\xE6\x98z", {kOther, kOther, ch('z')}},
      {"C1 controls", "\xC2\x9B", {kOther}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(keysOf({c.bytes}, false)), shown(c.keys)) << c.name;
    // Both pieces are non-empty: ESC [ A is cut after its first and after its second byte, and a
    // one-byte case isn't cut.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(shown(keysOf({c.bytes.substr(0, cut), c.bytes.substr(cut)}, false)), shown(c.keys))
          << c.name << ", cut at " << cut;
    // Single bytes make a long key pass through every held state; a four-byte character is held
    // three times before it is whole.
    std::vector<std::string> bytes;
    for (const char b : c.bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(shown(keysOf(bytes, false)), shown(c.keys)) << c.name << ", byte by byte";
  }
}

// Bytes that may be the start of a longer key: held until the wait for more ends, then taken as
// they are.
TEST(KeysTest, HeldUntilTheWaitEnds) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;  // once the wait has ended
  } cases[] = {
      {"Esc alone", "\x1B", {kEscape}},
      {"Esc twice", "\x1B\x1B", {kEscape, kEscape}},
      {"after a key", "a\x1B", {ch('a'), kEscape}},
      {"Alt-[ (a CSI cut short)", "\x1B[", {kOther}},
      {"Alt-O (an SS3 cut short)", "\x1BO", {kOther}},
      {"parameters cut short", "\x1B[1;5", {kOther}},
      {"the Linux console's F1 cut short", "\x1B[[", {kOther}},
      {"a CJK character cut short", "\xE6\x98", {kOther, kOther}},
      {"Alt with a CJK character cut short", "\x1B\xE6", {kOther}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    // Keys finished before the held tail come out at once: for "a" and ESC, the a is here and
    // kEscape follows expire().
    std::vector<Key> keys = drain(decoder);
    EXPECT_TRUE(decoder.holding()) << c.name;
    decoder.expire();
    EXPECT_FALSE(decoder.holding()) << c.name;
    for (const Key& key : drain(decoder)) keys.push_back(key);
    EXPECT_EQ(shown(keys), shown(c.keys)) << c.name;
    // What comes after the wait is a key of its own.
    decoder.feed("A");
    // Had expire() left ESC [ held, this A would have finished it as kUp.
    EXPECT_EQ(shown(drain(decoder)), shown({ch('A')})) << c.name;
  }
}

TEST(KeysTest, NothingHeldAfterWholeKeys) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.next(), std::nullopt);
  decoder.feed("\x1B[A明");
  // Two keys are waiting in the queue here, but holding() tells only of unfinished bytes.
  EXPECT_FALSE(decoder.holding());
  // With nothing held, expire() must neither add a key nor disturb those already waiting.
  decoder.expire();
  EXPECT_EQ(shown(drain(decoder)), shown({kUp, ch(U'明')}));
}

// Any bytes at all, cut anywhere: every byte ends up in a key, and nothing is held once the wait
// has ended.
TEST(KeysTest, GarbageNeverStops) {
  std::string bytes;
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  unsigned state = 12345;
  for (int k = 0; k < 20000; ++k) {
    state = state * 1103515245 + 12345;
    // The low bits of such a generator repeat after short periods, so the high ones are used.
    const unsigned r = state >> 16;
    // About a fifth of the bytes are ESC and a ninth [, so that sequences start, and are cut
    // short, far more often than in evenly spread bytes.
    bytes += static_cast<char>(r % 5 == 0 ? 0x1B : r % 7 == 0 ? '[' : r & 0xFF);
  }
  KeyDecoder decoder;
  std::size_t keys = 0;
  // Reads of 7 bytes end at arbitrary places within keys; 20000 is 2857 * 7 + 1, so the last read
  // is a single byte.
  for (std::size_t at = 0; at < bytes.size(); at += 7) {
    decoder.feed(std::string_view(bytes).substr(at, 7));
    keys += drain(decoder).size();
  }
  decoder.expire();
  keys += drain(decoder).size();
  EXPECT_FALSE(decoder.holding());
  EXPECT_GT(keys, 0u);
  // A key takes at least one byte, so there can't be more keys than bytes.
  EXPECT_LE(keys, bytes.size());
}

}  // namespace
}  // namespace tessivar
