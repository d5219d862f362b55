#include "platform/iconv_posix.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

namespace tessivar {

namespace {

// The descriptors a thread has opened so far, closed when the thread ends.
struct Open {
  std::map<std::pair<std::string, std::string>, iconv_t> descriptors;
  ~Open() {
    for (const auto& [names, cd] : descriptors)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

}  // namespace

iconv_t converter(const char* to, const char* from) {
  // A descriptor holds the state of a conversion under way, and the map is no more shared: each
  // thread has its own (the full-screen reader shows lines while its search thread reads them).
  static thread_local Open open;
  const auto [at, added] = open.descriptors.try_emplace({to, from});
  if (added) at->second = iconv_open(to, from);
  return at->second;
}

bool convert(iconv_t cd, std::string_view text, std::string& out, std::string_view stand_in,
             std::size_t (*skip)(std::string_view rest)) {
  bool whole = true;
  char buffer[4096];
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, dst);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      whole = false;
      out.append(stand_in);
      const std::size_t n = std::min(left, std::max<std::size_t>(1, skip({src, left})));
      src += n;
      left -= n;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return whole;
}

}  // namespace tessivar
