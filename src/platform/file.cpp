#include "platform/file.h"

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

}  // namespace tessivar
