// A whole file's bytes in memory, for as long as the program needs them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

// The bytes of one file. Where the platform maps files (Linux), `data` is a mapping of the file,
// read-only unless asked otherwise: nothing is copied, and pages are read from the page cache.
// Elsewhere (Windows, where a mapping would keep an editor from saving the file) it is a buffer of
// its own, which the holder may rewrite in place.
struct File {
  char* data = nullptr;
  std::size_t size = 0;
  std::shared_ptr<void> hold;  // unmaps or frees the bytes when the last copy goes

  std::string_view bytes() const { return {data, size}; }
};

// The whole regular file at `path` (relative paths resolve against the working directory), or
// nullopt when it can't be opened, is not a regular file, or can't be read. With `writable`, the
// bytes may be written: a mapping is then private, each page written becomes the program's own
// copy, and the file itself is never written.
std::optional<File> load(const std::string& path, bool writable = false);

// A copy of `bytes` held in memory, for text that comes from no file.
File held(std::string_view bytes);

// True once the file behind a mapping returned by load() has shrunk under it. Reading a mapped
// page past the file's new end no longer stops the program: such pages read as zero bytes, and
// this turns true. Always false where files are not mapped.
bool shrunk();

}  // namespace tessivar
