// Keys from the bytes a terminal sends (UTF-8): characters, control keys and the escape sequences
// of xterm, tmux, the Linux console, rxvt and Windows Terminal. Platform-neutral, so that a unit
// test can feed it; the POSIX terminal reads its keys through it.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace tessivar {

// Turns bytes, as they are read, into keys. A key whose bytes come in several reads is held until
// it is whole. An ESC may be Esc alone or the start of a sequence: it is held until more bytes
// come or the caller, having waited 50 ms for them in vain, calls expire().
class KeyDecoder {
 public:
  // Takes bytes read from the terminal; the keys they finish are ready for next().
  void feed(std::string_view bytes);

  // The next key ready, in the order typed; nullopt when none is (nothing fed, or only the start
  // of a key).
  std::optional<Key> next();

  // Whether bytes are held that start a key not yet whole: the caller should wait 50 ms for more
  // and then call expire().
  bool holding() const { return !held_.empty(); }

  // No byte came after the held ones in time: takes them as they are (a lone ESC as kEscape, a
  // sequence or a character cut short as kOther), ready for next().
  void expire();

 private:
  std::string held_;
  std::deque<Key> ready_;
};

}  // namespace tessivar
