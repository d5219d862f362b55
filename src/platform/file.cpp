/*
 * Makes File values over malloc'd blocks, which the shared `hold` frees with the last copy. When
 * malloc or realloc fails, held() throws, while buffer() and readToEnd() give nullopt.
 */
#include "platform/file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tessivar {

File held(std::string_view bytes) {
  File file;
  file.size = bytes.size();
  file.data = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (file.data == nullptr) throw std::bad_alloc();
  std::memcpy(file.data, bytes.data(), bytes.size());
  file.hold = std::shared_ptr<void>(file.data, std::free);
  return file;
}

std::optional<File> buffer(std::size_t size) {
  File file;
  file.size = size;
  // One byte spare, as held() keeps.
  file.data = static_cast<char*>(std::malloc(size + 1));
  if (file.data == nullptr) return std::nullopt;
  file.hold = std::shared_ptr<void>(file.data, std::free);
  return file;
}

std::optional<File> readToEnd(
    const std::function<std::ptrdiff_t(char* into, std::size_t room)>& readSome, std::size_t most) {
  std::unique_ptr<char, decltype(&std::free)> data(nullptr, std::free);
  std::size_t size = 0, capacity = 0;
  for (;;) {
    if (size == capacity) {
      // Room for one byte more than `most`, to learn whether the file ends there.
      if (capacity > most) return std::nullopt;
      // With `most` 5000, capacity goes 4096, then 5001: 5000 bytes leave room for the read that
      // returns 0, while a 5001st fills the block and the check above refuses it.
      capacity = std::min(capacity == 0 ? std::size_t{1} << 12 : capacity * 2, most + 1);
      // One byte spare, as held() keeps.
      char* const grown = static_cast<char*>(std::realloc(data.get(), capacity + 1));
      if (grown == nullptr) return std::nullopt;
      // realloc has already freed or moved the old block, so it is let go without a free; had
      // realloc failed, `data` would still own it.
      data.release();
      data.reset(grown);
    }
    const std::ptrdiff_t n = readSome(data.get() + size, capacity - size);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  // `data` frees the block here, so an empty result holds a null pointer and no `hold`.
  if (size == 0) return File{};
  File file;
  file.data = data.release();
  file.size = size;
  file.hold = std::shared_ptr<void>(file.data, std::free);
  return file;
}

}  // namespace tessivar
