// The file that keeps the query prompt's entries between runs (--history), as shells keep theirs:
// one entry a line, oldest first, each in the console's character set as the line editor holds
// it. Written and read with plain POSIX calls, not libedit's: Debian's libedit (3.1-20221030) has
// append_history(1, f) write the entry before the last one as well, so that every entry stood in
// the file twice, and history_truncate_file() count the file's first line (a header of libedit's
// own) as an entry and cut it off, after which read_history() reads nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// How many entries the file keeps: the newest.
constexpr std::size_t kHistoryKept = 1000;

// The entries of the history file at `path` (its lines that are not empty), oldest first, at most
// the last `most` of them; none when there is no such file. nullopt when it can't be read or is
// not a regular file.
std::optional<std::vector<std::string>> readHistory(const std::string& path, std::size_t most);

// Makes the history file at `path` ready to be written: the folders above it that are missing,
// as mkdir -p makes them, each of mode 0700 (the folder of a program's state is the user's own),
// and the file itself, empty and of mode 0600, when it is missing. False when that can't be done,
// or the file can't be written, or is not a regular file.
bool readyHistory(const std::string& path);

// How long appendHistory() waits at most for another run to let go of the file's lock, by
// default: a run stopped (kill -STOP) or hung (a file system gone away) while it holds it would
// otherwise keep every other run waiting on Enter without a word.
constexpr std::chrono::milliseconds kHistoryWait{2000};

// What appendHistory() did.
enum class Appended {
  kDone,      // the entry is in the file, which holds at most the entries it is to keep
  kUncut,     // the entry is in the file, but the file could not be cut back (its folder takes no
              // new file, say): it holds more entries than it is to keep
  kUnlocked,  // the entry is in the file, appended without the lock, which another run held for
              // longer than the wait; the file is not cut back, since that run may be appending
  kUnread,    // the entry is in the file, but the file can't be read back, nor so cut back: no
              // more are to be appended
  kFailed,    // the entry could not be appended
};

// Appends `entry` (one line, without its break) to the history file at `path`, on a line of its
// own (making the file, mode 0600, when it is missing); then, when the file holds more than `most`
// entries, puts a file of only the last `most` in its place, of the same mode (renamed over it, so
// that a run killed meanwhile leaves the one or the other whole). Runs at once lose none of each
// other's entries: each holds a lock (flock) on the file from before its append until its file
// is in place, and one that was waiting on a file renamed over goes on to the new one. The lock
// is waited for at most `wait` (0: tried once), after which the entry is appended without it.
Appended appendHistory(const std::string& path, std::string_view entry, std::size_t most,
                       std::chrono::milliseconds wait = kHistoryWait);

}  // namespace tessivar
