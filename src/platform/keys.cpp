#include "platform/keys.h"

#include <cstddef>

#include "text/utf8.h"

namespace tessivar {
namespace {

constexpr char kEsc = '\x1B';

// A key and the number of bytes it took; 0 bytes: the bytes end before the key does.
struct Decoded {
  Key key;
  std::size_t used = 0;
};

constexpr Decoded kIncomplete{};

Decoded of(Key::Kind kind, std::size_t used, char32_t ch = 0) { return {Key{kind, ch}, used}; }

unsigned char at(std::string_view s, std::size_t k) { return static_cast<unsigned char>(s[k]); }

// Whether `s`, which utf8Length() rejects, is the start of a valid character cut off by its end.
bool cutCharacter(std::string_view s) {
  const Utf8Lead lead = utf8Lead(at(s, 0));
  return lead.length != 0 && s.size() < lead.length && utf8Fits(s, lead);
}

// The key of a sequence's final byte and first parameter (0 when there is none): xterm's
// CSI A-D, H, F and its CSI n ~, with rxvt's ^, $ and @ for n with Ctrl, Shift or both and its
// lower-case a-d for arrows with a modifier. Modifiers (CSI 1;5C) are set aside: Ctrl-Right
// moves as Right does.
Key::Kind keyOf(unsigned char final, int first) {
  switch (final) {
    case 'A':
    case 'a':
      return Key::kUp;
    case 'B':
    case 'b':
      return Key::kDown;
    case 'C':
    case 'c':
      return Key::kRight;
    case 'D':
    case 'd':
      return Key::kLeft;
    case 'H':
      return Key::kHome;
    case 'F':
      return Key::kEnd;
    case '~':
    case '^':
    case '$':
    case '@':
      switch (first) {
        case 1:
        case 7:
          return Key::kHome;
        case 3:
          return Key::kDelete;
        case 4:
        case 8:
          return Key::kEnd;
        case 5:
          return Key::kPageUp;
        case 6:
          return Key::kPageDown;
        default:
          return Key::kOther;
      }
    default:
      return Key::kOther;
  }
}

// A sequence after ESC [ or ESC O, `s` from the ESC: parameter bytes (digits, ';' and the like)
// up to a final byte. Any other byte ends it where it stands, as a sequence cut short.
Decoded sequence(std::string_view s, bool whole) {
  std::size_t k = 2;
  int first = 0;
  bool inFirst = true;
  while (k < s.size() && at(s, k) >= 0x30 && at(s, k) <= 0x3F) {
    if (at(s, k) < '0' || at(s, k) > '9')
      inFirst = false;
    else if (inFirst && first < 1000)
      first = first * 10 + (at(s, k) - '0');
    ++k;
  }
  if (k == s.size()) return whole ? of(Key::kOther, k) : kIncomplete;
  const unsigned char final = at(s, k);
  if (final < 0x20 || final > 0x7E) return of(Key::kOther, k);
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (s[1] == '[' && k == 2 && final == '[') {
    if (s.size() < 4) return whole ? of(Key::kOther, s.size()) : kIncomplete;
    return of(Key::kOther, 4);
  }
  // An X10 mouse report: ESC [ M and three bytes.
  if (s[1] == '[' && k == 2 && final == 'M') {
    if (s.size() < 6) return whole ? of(Key::kOther, s.size()) : kIncomplete;
    return of(Key::kOther, 6);
  }
  return of(keyOf(final, first), k + 1);
}

// The key at the start of `s` (not empty); with `whole`, no more bytes will come to finish it.
Decoded decode(std::string_view s, bool whole) {
  const unsigned char b = at(s, 0);
  if (b == kEsc) {
    if (s.size() == 1) return whole ? of(Key::kEscape, 1) : kIncomplete;
    if (s[1] == '[' || s[1] == 'O') return sequence(s, whole);
    if (s[1] == kEsc) {
      // rxvt sends Alt with a key as ESC and the key's own sequence; two ESCs alone are Esc
      // pressed twice.
      if (s.size() == 2) return whole ? of(Key::kEscape, 1) : kIncomplete;
      if (s[2] != '[' && s[2] != 'O') return of(Key::kEscape, 1);
      const Decoded inner = sequence(s.substr(1), whole);
      return inner.used == 0 ? kIncomplete : of(Key::kOther, inner.used + 1);
    }
    // Alt with a character: ESC and that character, whole.
    if (at(s, 1) < 0x80) return of(Key::kOther, 2);
    const std::size_t n = utf8Length(s.substr(1));
    if (n == 0 && !whole && cutCharacter(s.substr(1))) return kIncomplete;
    return of(Key::kOther, 1 + (n == 0 ? 1 : n));
  }
  switch (b) {
    case '\t':
      return of(Key::kTab, 1);
    case '\r':
    case '\n':
      return of(Key::kEnter, 1);
    case 0x08:
    case 0x7F:
      return of(Key::kBackspace, 1);
    default:
      break;
  }
  if (b >= 0x01 && b <= 0x1A) return of(Key::kCtrl, 1, U'a' + (b - 1));
  if (b < 0x20) return of(Key::kOther, 1);
  if (b < 0x80) return of(Key::kChar, 1, b);
  const std::size_t n = utf8Length(s);
  if (n == 0) return !whole && cutCharacter(s) ? kIncomplete : of(Key::kOther, 1);
  const char32_t c = utf8Decode(s, n);
  // C1 controls are no text.
  if (c < 0xA0) return of(Key::kOther, n);
  return of(Key::kChar, n, c);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  held_.append(bytes);
  std::string_view rest = held_;
  while (!rest.empty()) {
    const Decoded d = decode(rest, false);
    if (d.used == 0) break;
    ready_.push_back(d.key);
    rest.remove_prefix(d.used);
  }
  held_.erase(0, held_.size() - rest.size());
}

std::optional<Key> KeyDecoder::next() {
  if (ready_.empty()) return std::nullopt;
  const Key key = ready_.front();
  ready_.pop_front();
  return key;
}

void KeyDecoder::expire() {
  std::string_view rest = held_;
  while (!rest.empty()) {
    const Decoded d = decode(rest, true);
    ready_.push_back(d.key);
    rest.remove_prefix(d.used);
  }
  held_.clear();
}

}  // namespace tessivar
