// A whole file's bytes in memory, for as long as the program needs them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

// The bytes of one file. Where the platform maps files (Linux), `data` is a read-only mapping of
// the file: nothing is copied, and pages are read from the page cache. Elsewhere (Windows, where a
// mapping would keep an editor from saving the file), and for a file whose size says 0, it is a
// buffer of its own.
struct File {
  char* data = nullptr;
  std::size_t size = 0;
  std::shared_ptr<void> hold;  // unmaps or frees the bytes, and closes the file, with the last copy

  std::string_view bytes() const { return {data, size}; }
};

// Why load() gave no file.
enum class LoadError { kMissing, kNotRegular, kUnreadable };

// The whole regular file at `path` (relative paths resolve against the working directory), or why
// not: it is missing, it is not a regular file (a FIFO or a device is opened without waiting for
// a writer, then refused unread), or it can't be read. A file whose size says 0 is read to its
// end, as cat reads it: it is empty only when that gives no bytes. A file too large for the memory
// the program can have (for its buffer, or for its mapping and then its buffer) can't be read, on
// every platform alike: kUnreadable, never an exception.
struct Loaded {
  std::optional<File> file;
  LoadError error = LoadError::kMissing;
};
Loaded load(const std::string& path);

// Where the reader's own defaults are looked for: the file that the environment variable
// TESSIVAR_CONFIG names, when it is set and not empty (`named`), else the platform's place for
// them: $XDG_CONFIG_HOME/tessivar/config, or ~/.config/tessivar/config where XDG_CONFIG_HOME is
// not set to an absolute path (Linux); %APPDATA%\tessivar\config (Windows). The path is in the
// form load() takes. nullopt when there is no such place (no home folder is known).
struct ConfigPlace {
  std::string path;
  bool named = false;
};
std::optional<ConfigPlace> configPlace();

// Whether anything is at `path`, a symbolic link that leads nowhere included: tells such a link
// from nothing where load() finds no file.
bool present(const std::string& path);

// Where the query prompt's entries are kept between runs (--history), as the XDG base directories
// place a program's state: $XDG_STATE_HOME/tessivar/history, or ~/.local/state/tessivar/history
// where XDG_STATE_HOME is not set to an absolute path (Linux). nullopt when no home folder is
// known (HOME unset or not an absolute path), and on Windows, whose console keeps its own history,
// within a run.
std::optional<std::string> historyPlace();

// A copy of `bytes` held in memory, for text that comes from no file.
File held(std::string_view bytes);

// A buffer of the program's own for `size` bytes, not yet written, for text that the program
// makes of a file (a UTF-16 file as UTF-8); nullopt when no memory can be had for it, so that
// such a file is unreadable, never an exception.
std::optional<File> buffer(std::size_t size);

// For load(), where a file's size says 0 but it may still hold bytes (those of /proc are made as
// they are read), or where it can't be mapped (those of /sys): the bytes that `readSome` gives,
// called until it gives none, in a buffer of the program's own; an empty File when there are
// none. `readSome(into, room)` puts at most `room` (> 0) bytes at `into` and returns how many, or
// -1 when the read fails. nullopt when a read fails, when more than `most` bytes come (some
// files of /proc never end), or when no memory can be had for them.
std::optional<File> readToEnd(
    const std::function<std::ptrdiff_t(char* into, std::size_t room)>& readSome, std::size_t most);

// The most that load() reads of a file whose size says 0: far more than any file of /proc that
// holds text, far less than the memory of the machine.
inline constexpr std::size_t kMostUnsized = std::size_t{64} << 20;

// Makes file.data[at, at + n) writable, and returns file.data + at, or nullptr when that fails.
// Where the file is mapped, only the pages then written become the program's own copies (the
// file itself is never written), until sealed() makes the whole mapping read-only again.
char* writable(File& file, std::size_t at, std::size_t n);
void sealed(File& file);

// True once the file behind `file` has shrunk under its mapping: its size is now smaller than
// the mapping, or a read of a page past its new end was caught (such pages then read as zero
// bytes, so that the read goes on). Always false for a buffer of its own.
bool shrunk(const File& file);

}  // namespace tessivar
