// The system's ANSI code page, and any other of one- and two-byte characters, through GetCPInfo,
// MultiByteToWideChar and WideCharToMultiByte; and GB18030 (54936); and UTF-16, which the loader
// converts to UTF-8 as the file is read.
//
// For a double-byte code page (936 GBK, 950 Big5, 932 Shift-JIS, 949) the checking pass reads a
// table of every byte pair, built when the code page is chosen from MultiByteToWideChar: valid or
// not, and whether WideCharToMultiByte gives the same character another spelling, so that a
// character spelled two ways (Big5's 十 as A451 and A2CC) is noted and rewritten to one. The UTF-8
// code page (65001) needs no table. GB18030 (54936) is read entirely by the tables that the Linux
// build uses, generated from iconv and kept in the repository (codepage_tables.inc and, for its
// conversions, gb18030.h): a table of its 1.6 million four-byte forms would be costly to build
// from MultiByteToWideChar at each start, and wine has no converter for it at all. So the same
// bytes are refused at the same offset, characters start at the same places and the same text is
// found on both platforms.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/codepage_table.h"
#include "platform/gb18030.h"
#include "platform/wide_win32.h"
#include "text/caseless.h"

namespace tessivar {
namespace {

#include "codepage_tables.inc"

constexpr UINT kGb18030 = 54936;

// Made once, on first use, and shared by every copy of the code page.
std::shared_ptr<const CodepageTable> gb18030Table() {
  static const auto table = [] {
    auto cp = std::make_shared<CodepageTable>();
    cp->id = kGb18030;
    cp->charsets = {"CP54936"};
    cp->name = "GB18030";
    std::copy(std::begin(kGb18030Single), std::end(kGb18030Single), cp->single.begin());
    cp->pair = kGb18030Pair;
    // The generated second spellings follow a leading 0, which keeps an empty list valid C++.
    cp->own = kGb18030Own + 1;
    cp->owns = std::size(kGb18030Own) - 1;
    cp->quad = kGb18030Quad;
    for (unsigned b = 0x81; b <= 0xFE; ++b) cp->lead[b] = true;
    // No byte alone is C1 in GB18030: its single bytes are ASCII.
    noteControls(*cp, [](unsigned char) { return false; });
    return cp;
  }();
  return table;
}

std::shared_ptr<const CodepageTable> make(UINT id) {
  if (id == kGb18030) return gb18030Table();
  auto cp = std::make_shared<CodepageTable>();
  cp->id = id;
  cp->charsets = {"CP" + std::to_string(id)};
  cp->name = id == 936 ? "GBK" : id == CP_UTF8 ? "UTF-8" : cp->charsets.front();
  cp->utf8 = id == CP_UTF8;
  // A byte alone that the code page reads as U+0080 to U+009F (950's 80) is a C1 control.
  const auto readsAsC1 = [id](unsigned char b) {
    const char one = static_cast<char>(b);
    const std::wstring text = strictlyWide(std::string_view(&one, 1), id);
    return text.size() == 1 && text[0] >= 0x80 && text[0] <= 0x9F;
  };
  if (cp->utf8) {
    noteControls(*cp, readsAsC1);
    return cp;
  }
  CPINFO info;
  if (GetCPInfo(id, &info))
    for (int k = 0; k + 1 < MAX_LEADBYTES && info.LeadByte[k] != 0; k += 2)
      for (int b = info.LeadByte[k]; b <= info.LeadByte[k + 1]; ++b) cp->lead[b] = true;
  for (int b = 0; b < 256; ++b) {
    const char one = static_cast<char>(b);
    if (!cp->lead[b] && !strictlyWide(std::string_view(&one, 1), id).empty())
      cp->single[b / 64] |= std::uint64_t{1} << (b % 64);
  }
  cp->pairs.assign(256 * 256, 0);
  for (int first = 0; first < 256; ++first) {
    if (!cp->lead[first]) continue;
    for (int second = 0; second < 256; ++second) {
      const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      const std::wstring text = strictlyWide(std::string_view(pair, 2), id);
      if (text.empty()) continue;
      unsigned char& kind = cp->pairs[first | second << 8];
      kind = 1;
      char back[4];
      BOOL lost = FALSE;
      const int n = WideCharToMultiByte(id, WC_NO_BEST_FIT_CHARS, text.data(),
                                        static_cast<int>(text.size()), back, 4, nullptr, &lost);
      const auto own = static_cast<std::uint32_t>(static_cast<unsigned char>(back[0]) << 8 |
                                                  static_cast<unsigned char>(back[1]));
      const auto stored = static_cast<std::uint32_t>(first << 8 | second);
      if (n == 2 && !lost && cp->lead[static_cast<unsigned char>(back[0])] && own != stored) {
        kind = 2;
        cp->owned.push_back(stored << 16 | own);  // in ascending order, as the pairs are walked
      }
    }
  }
  cp->pair = cp->pairs.data();
  cp->own = cp->owned.data();
  cp->owns = cp->owned.size();
  noteControls(*cp, readsAsC1);
  return cp;
}

// UTF-16, which the loader converts to UTF-8 as the file is read: the UTF-8 code page's table
// under its name.
std::shared_ptr<const CodepageTable> utf16Table() {
  static const auto table = [] {
    auto cp = std::make_shared<CodepageTable>(*make(CP_UTF8));
    cp->name = "UTF-16";
    cp->utf16 = true;
    return std::shared_ptr<const CodepageTable>(std::move(cp));
  }();
  return table;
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

std::optional<Codepage> codepageNamed(std::string_view name) {
  const auto is = [&](std::string_view other) { return caselessEqual(name, other); };
  UINT id = 0;
  if (is("gbk") || is("cp936")) {
    id = 936;
  } else if (is("gb18030")) {
    id = kGb18030;
  } else if (is("big5") || is("cp950")) {
    id = 950;
  } else if (is("utf-8") || is("utf8")) {
    id = CP_UTF8;
  } else if (is("utf-16") || is("utf16")) {
    return Codepage(utf16Table());
  } else if (!name.empty() && name.size() <= 5 &&
             name.find_first_not_of("0123456789") == std::string_view::npos) {
    id = static_cast<UINT>(std::stoul(std::string(name)));
  }
  // Only code pages of one- and two-byte characters, UTF-8 and GB18030 are read.
  if (id == kGb18030) return Codepage(gb18030Table());
  CPINFO info;
  if (id == 0 ||
      (id != CP_UTF8 && (!IsValidCodePage(id) || !GetCPInfo(id, &info) || info.MaxCharSize > 2)) ||
      !keepsAscii(id))
    return std::nullopt;
  return Codepage(make(id));
}

Codepage defaultCodepage() { return Codepage(make(GetACP())); }

std::optional<std::string> Codepage::encode(std::string_view utf8) const {
  const UINT id = table_->id;
  if (utf8.empty()) return std::string();
  if (id == kGb18030) return gb18030::fromUtf8(utf8);
  const std::wstring text = strictlyWide(utf8, CP_UTF8);
  // U+FFFD stands for input bytes that were not text: spelled, it would find the code page's
  // own U+FFFD or whatever stands in for it.
  if (text.empty() || text.find(L'\xFFFD') != text.npos) return std::nullopt;
  if (table_->utf8) return std::string(utf8);
  const int units = static_cast<int>(text.size());
  BOOL lost = FALSE;
  const int n =
      WideCharToMultiByte(id, WC_NO_BEST_FIT_CHARS, text.data(), units, nullptr, 0, nullptr, &lost);
  if (n <= 0 || lost) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(id, WC_NO_BEST_FIT_CHARS, text.data(), units, out.data(), n, nullptr, &lost);
  // A character that the conversion drops or changes (Unicode's tag characters) would be found
  // where it is not: only a spelling that reads back as the same text counts.
  if (lost || strictlyWide(out, id) != text) return std::nullopt;
  return out;
}

// Every code page that codepageNamed() and defaultCodepage() give is one that Windows converts
// (IsValidCodePage, GetACP), or GB18030, which is converted by tables of the program's own.
bool Codepage::converts() const { return true; }

void Codepage::toUtf8(std::string_view text, std::string& out) const {
  if (table_->id == kGb18030) return gb18030::toUtf8(text, out);
  out.append(narrow(wide(text, table_->id)));
}

}  // namespace tessivar
