// The system's ANSI code page, through GetCPInfo, MultiByteToWideChar and WideCharToMultiByte.
//
// For a double-byte code page (936 GBK, 950 Big5, 932 Shift-JIS, 949) the checking pass reads a
// table of every byte pair, built once from MultiByteToWideChar: valid or not, and the spelling
// that WideCharToMultiByte gives the same character, so that a character spelled two ways (Big5's
// 十 as A451 and A2CC) is noted and rewritten to one. The UTF-8 code page (65001) and single-byte
// ones need no table.
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/wide_win32.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

struct Codepage {
  UINT id = 0;
  bool utf8 = false;
  std::array<bool, 256> lead{};    // begins a two-byte character
  std::array<bool, 256> single{};  // a character alone
  // For a lead byte and any byte after it: 0 if the pair is no character, else the pair of the
  // character's own spelling, first byte high.
  std::unique_ptr<std::uint16_t[]> pairs;
};

// The code page chosen for the anthology; 0 for the ANSI code page.
UINT chosen = 0;

Codepage make() {
  Codepage cp;
  cp.id = chosen != 0 ? chosen : GetACP();
  cp.utf8 = cp.id == CP_UTF8;
  if (cp.utf8) return cp;
  CPINFO info;
  if (GetCPInfo(cp.id, &info))
    for (int k = 0; k + 1 < MAX_LEADBYTES && info.LeadByte[k] != 0; k += 2)
      for (int b = info.LeadByte[k]; b <= info.LeadByte[k + 1]; ++b) cp.lead[b] = true;
  bool any = false;
  for (int b = 0; b < 256; ++b) {
    const char one = static_cast<char>(b);
    cp.single[b] = !cp.lead[b] && !strictlyWide(std::string_view(&one, 1), cp.id).empty();
    any = any || cp.lead[b];
  }
  if (!any) return cp;
  cp.pairs = std::make_unique<std::uint16_t[]>(256 * 256);
  for (int first = 0; first < 256; ++first) {
    if (!cp.lead[first]) continue;
    for (int second = 0; second < 256; ++second) {
      const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      const std::wstring text = strictlyWide(std::string_view(pair, 2), cp.id);
      if (text.empty()) continue;
      std::uint16_t own = static_cast<std::uint16_t>(first << 8 | second);
      char back[4];
      BOOL lost = FALSE;
      const int n = WideCharToMultiByte(cp.id, WC_NO_BEST_FIT_CHARS, text.data(),
                                        static_cast<int>(text.size()), back, 4, nullptr, &lost);
      if (n == 2 && !lost && cp.lead[static_cast<unsigned char>(back[0])])
        own = static_cast<std::uint16_t>(static_cast<unsigned char>(back[0]) << 8 |
                                         static_cast<unsigned char>(back[1]));
      cp.pairs[first << 8 | second] = own;
    }
  }
  return cp;
}

const Codepage& codepage() {
  static const Codepage cp = make();
  return cp;
}

// Whether every byte 0x00 to 0x7F is a character of its own in code page `id`, the same as in
// ASCII: lines are found by their CR and LF bytes, and the marks and the dialogue are matched as
// bytes, so a code page that moves them (EBCDIC, 37) can't be read.
bool keepsAscii(UINT id) {
  for (int b = 0; b < 0x80; ++b) {
    const char one = static_cast<char>(b);
    const std::wstring text = strictlyWide(std::string_view(&one, 1), id);
    if (text.size() != 1 || text[0] != static_cast<wchar_t>(b)) return false;
  }
  return true;
}

}  // namespace

bool choose(std::string_view name) {
  std::string lower;
  for (const char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  UINT id = 0;
  if (lower == "gbk" || lower == "cp936") {
    id = 936;
  } else if (lower == "big5" || lower == "cp950") {
    id = 950;
  } else if (lower == "utf-8" || lower == "utf8") {
    id = CP_UTF8;
  } else if (!lower.empty() && lower.size() <= 5 &&
             lower.find_first_not_of("0123456789") == std::string::npos) {
    id = static_cast<UINT>(std::stoul(lower));
  }
  // Only code pages of one- and two-byte characters, and UTF-8, are read (not GB18030, 54936).
  CPINFO info;
  if (id == 0 ||
      (id != CP_UTF8 && (!IsValidCodePage(id) || !GetCPInfo(id, &info) || info.MaxCharSize > 2)) ||
      !keepsAscii(id))
    return false;
  chosen = id;
  return true;
}

bool check(std::string_view text, std::string_view mark, std::vector<std::size_t>& marked,
           std::vector<std::size_t>& respelled) {
  const Codepage& cp = codepage();
  const auto* const base = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = base + text.size();
  const auto note = [&](const unsigned char* at) {
    if (!mark.empty() && static_cast<std::size_t>(end - at) >= mark.size() &&
        std::memcmp(at, mark.data(), mark.size()) == 0)
      marked.push_back(static_cast<std::size_t>(at - base));
  };
  const unsigned char* p = base;
  note(p);
  while (p < end) {
    const unsigned char b = *p;
    std::size_t n = 1;
    if (cp.utf8) {
      n = utf8Length(
          std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
      if (n == 0) return false;
    } else if (cp.lead[b]) {
      if (end - p < 2 || cp.pairs == nullptr) return false;
      const std::uint16_t own = cp.pairs[b << 8 | p[1]];
      if (own == 0) return false;
      if (own != (b << 8 | p[1])) respelled.push_back(static_cast<std::size_t>(p - base));
      n = 2;
    } else if (!cp.single[b]) {
      return false;
    }
    p += n;
    if (b == '\n' || b == '\r') {
      if (b == '\r' && p < end && *p == '\n') ++p;
      note(p);
    }
  }
  return true;
}

void respell(char* at) {
  const Codepage& cp = codepage();
  auto* const p = reinterpret_cast<unsigned char*>(at);
  const std::uint16_t own = cp.pairs[p[0] << 8 | p[1]];
  p[0] = static_cast<unsigned char>(own >> 8);
  p[1] = static_cast<unsigned char>(own);
}

bool startsCharacter(std::string_view text, std::size_t at, std::size_t& known) {
  const Codepage& cp = codepage();
  if (cp.utf8) {
    // Back over at most three continuation bytes, never below `known`.
    const auto follows = [&](std::size_t k) {
      return (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
    };
    std::size_t k = at;
    while (k > known && at - k < 3 && follows(k)) --k;
    known = k;
    return k == at && !follows(at);
  }
  // Back from `at` over bytes that may begin a pair, to `known` or to a byte that ends a
  // character: from there characters are pairs, so `at` starts one if an even count lies between.
  std::size_t k = at;
  while (k > known && cp.lead[static_cast<unsigned char>(text[k - 1])]) --k;
  const bool starts = (at - k) % 2 == 0;
  known = starts ? at : at - 1;
  return starts;
}

std::optional<std::string> encode(std::string_view utf8) {
  const Codepage& cp = codepage();
  if (utf8.empty()) return std::string();
  const std::wstring text = strictlyWide(utf8, CP_UTF8);
  // U+FFFD stands for input bytes that were not text: spelled, it would find the code page's
  // own U+FFFD or whatever stands in for it.
  if (text.empty() || text.find(L'\xFFFD') != text.npos) return std::nullopt;
  if (cp.utf8) return std::string(utf8);
  const int units = static_cast<int>(text.size());
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(cp.id, WC_NO_BEST_FIT_CHARS, text.data(), units, nullptr, 0,
                                    nullptr, &lost);
  if (n <= 0 || lost) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp.id, WC_NO_BEST_FIT_CHARS, text.data(), units, out.data(), n, nullptr,
                      &lost);
  // A character that the conversion drops or changes (Unicode's tag characters) would be found
  // where it is not: only a spelling that reads back as the same text counts.
  if (lost || strictlyWide(out, cp.id) != text) return std::nullopt;
  return out;
}

void toUtf8(std::string_view text, std::string& out) {
  out.append(narrow(wide(text, codepage().id)));
}

bool isCodepage(std::string_view charset) {
  return charset == "CP" + std::to_string(codepage().id);
}

}  // namespace tessivar
