// The system's ANSI code page to UTF-8, through MultiByteToWideChar and WideCharToMultiByte.
#include <windows.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/codepage.h"

namespace tessivar {
namespace {

// The ANSI code page's lead bytes, for finding where a piece's last whole character ends.
struct Leads {
  std::array<bool, 256> lead{};
  bool utf8 = false;
  Leads() {
    CPINFO info;
    utf8 = GetACP() == CP_UTF8;
    if (utf8 || !GetCPInfo(CP_ACP, &info)) return;
    for (int k = 0; k + 1 < MAX_LEADBYTES && info.LeadByte[k] != 0; k += 2)
      for (int b = info.LeadByte[k]; b <= info.LeadByte[k + 1]; ++b) lead[b] = true;
  }
};

// How many bytes at the end of `in` begin a character that the bytes after them can't complete.
std::size_t incomplete(std::string_view in) {
  static const Leads leads;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
  if (leads.utf8) {
    for (std::size_t back = 1; back <= 3 && back <= in.size(); ++back) {
      const unsigned char b = byte(in.size() - back);
      if (b < 0x80) return 0;
      if (b >= 0xC0) {
        const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return need > back ? back : 0;
      }
    }
    return 0;
  }
  std::size_t k = 0;
  while (k < in.size()) k += leads.lead[byte(k)] ? 2 : 1;
  return k > in.size() ? 1 : 0;
}

// Makes every CR LF and lone CR in [from, end) a single LF, in place, noting line ends as
// decode() does; returns the new end.
char* foldBreaks(Decoding& state, const char* base, char* from, char* end,
                 std::vector<std::uint32_t>& ends) {
  char* to = from;
  for (char* p = from; p < end; ++p) {
    if (state.afterCr && *p == '\n') {
      state.afterCr = false;
      continue;
    }
    state.afterCr = *p == '\r';
    *to++ = state.afterCr ? '\n' : *p;
    if (to[-1] == '\n') ends.push_back(static_cast<std::uint32_t>(to - base));
  }
  return to;
}

}  // namespace

std::size_t decodedBound(std::size_t n) { return 3 * n + 4; }

char* decode(Decoding& state, std::string_view in, const char* base, char* out,
             std::vector<std::uint32_t>& ends) {
  std::string whole = state.carry;
  whole.append(in);
  const std::size_t keep = incomplete(whole);
  state.carry = whole.substr(whole.size() - keep);
  whole.resize(whole.size() - keep);
  if (whole.empty()) return out;

  const int length = static_cast<int>(whole.size());
  const int units =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, whole.data(), length, nullptr, 0);
  if (units == 0) return nullptr;
  std::vector<wchar_t> wide(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, whole.data(), length, wide.data(), units);
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out,
                          static_cast<int>(decodedBound(whole.size())), nullptr, nullptr);
  if (bytes == 0) return nullptr;
  return foldBreaks(state, base, out, out + bytes, ends);
}

bool finished(const Decoding& state) { return state.carry.empty(); }

}  // namespace tessivar
