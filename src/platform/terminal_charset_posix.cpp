#include "platform/terminal_charset_posix.h"

#include <algorithm>
#include <cerrno>

#include "platform/iconv_posix.h"
#include "text/caseless.h"
#include "text/utf8.h"
#include "text/width.h"

namespace tessivar {
namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

bool speaksUtf8(const char* codeset) {
  for (const char* name : {"UTF-8", "UTF8", "ANSI_X3.4-1968", "ASCII"})
    if (caselessEqual(codeset, name)) return true;
  return false;
}

}  // namespace

TerminalCharset::TerminalCharset(const char* codeset) {
  if (speaksUtf8(codeset)) return;
  const iconv_t in = converter("UTF-8", codeset);
  const iconv_t out = converter(codeset, "UTF-8");
  if (in == kNone || out == kNone) return;
  in_ = in;
  out_ = out;
}

void TerminalCharset::decode(std::string_view bytes, std::string& utf8) {
  if (in_ == kNone) {
    utf8.append(bytes);
    return;
  }
  held_.append(bytes);
  iconv(in_, nullptr, nullptr, nullptr, nullptr);
  char* src = held_.data();
  std::size_t left = held_.size();
  char buffer[1024];
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t r = iconv(in_, &src, &left, &dst, &room);
    utf8.append(buffer, dst);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // The rest is the start of a character: kept for the bytes still to come.
    if (errno == EINVAL) break;
    utf8 += '\xFF';
    ++src;
    --left;
    iconv(in_, nullptr, nullptr, nullptr, nullptr);
  }
  held_.erase(0, held_.size() - left);
}

void TerminalCharset::release(std::string& utf8) {
  utf8.append(held_.size(), '\xFF');
  held_.clear();
}

void TerminalCharset::encode(std::string_view utf8, std::string& out) const {
  if (out_ == kNone) {
    out.append(utf8);
    return;
  }
  std::string whole;
  if (convert(out_, utf8, whole, "?", utf8Length)) {
    out += whole;
    return;
  }
  // A character the terminal's set has no spelling for stands as a ? a column it was laid out
  // in, so that the rest of its row stays in place.
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t from = at;
    const char32_t c = utf8Next(utf8, at);
    if (!convert(out_, utf8.substr(from, at - from), out, "", utf8Length))
      out.append(static_cast<std::size_t>(std::max(columns(c), 1)), '?');
  }
}

}  // namespace tessivar
