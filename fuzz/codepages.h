// What the fuzz targets share about the code pages read on Linux: their names, alphabets of
// characters whose bytes spell other characters across their boundaries, and iconv as the
// reference for text in and out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "fixture.h"
#include "platform/codepage.h"
#include "platform/iconv_posix.h"

namespace tessivar::fuzzing {

struct Encoding {
  const char* name;   // as the command line takes it
  const char* iconv;  // as iconv knows it
  std::vector<std::string> alphabet;
};

// Every code page the program reads on Linux, each with an alphabet of valid characters:
// - GBK: 【 A1 BE inside 尽尽 BE A1 BE A1, 第 B5 DA inside 〉第, ASCII letters as trail bytes; 靜
//   静, Ａ ａ a, ， 。 and a space for loose search;
// - GB18030: ASCII digits inside four-byte characters, and U+FFFD's own spelling (84 31 A4 37);
// - Big5 (glibc's BIG5 and CP950): 十 as A451 and as its second spelling A2CC, 卅 A4CA and A2CE,
//   ═ F9F9 and A2A4 (the same pairs in both), 中 A4 A4 then Q holds 十 A4 51 across the two;
// - UTF-8: characters that share their later bytes, a four-byte one, and U+FFFD.
inline const std::vector<Encoding>& codepages() {
  static const std::vector<Encoding> all = {
      {"gbk", "GBK", {"\xA1\xBE", "\xBE\xA1", "\xA1\xB5", "\xB5\xDA", "\x81\x40", "@",
                      "\x81\x41", "A",        "\xDA\xB5", "\x80",     "\xA1\xA1", "\r",
                      "\n",       "\x81\xA1", "\xB0\x81", "\xEC\x6F", "\xBE\xB2", "\xA3\xC1",
                      "\xA3\xE1", "\xA3\xAC", "\xA1\xA3", " ",        "a"}},
      {"gb18030",
       "GB18030",
       {"\x81\x30\x81\x30", "0", "\x81\x30\x81\x31", "1", "\x81\x31\x81\x30", "\x95\x32\x82\x36",
        "2", "\x81\x81", "\x81\x40", "@", "\r", "\n", "\xB5\xDA", "\xA1\xBE", "\x84\x31\xA4\x37"}},
      {"big5", "BIG5", {"\xA4\x51", "\xA2\xCC", "\xA4\xCA", "\xA2\xCE", "\xF9\xF9", "\xA2\xA4",
                        "\xA4\xA4", "Q",        "\xA4\x40", "@",        "\xA1\x41", "\xA1\x43",
                        "\xA1\x69", "\xB2\xC4", "\r",       "\n",       "\xA2\xCF", "\xA2\xE9",
                        " ",        "a",        "\xC0\x52"}},
      {"cp950",
       "CP950",
       {"\xA4\x51", "\xA2\xCC", "\xA4\xCA", "\xA2\xCE", "\xF9\xF9", "\xA2\xA4", "\xA4\xA4", "Q",
        "\xA4\x40", "@", "\xA1\x41", "\xA1\x43", "\xA1\x69", "\xB2\xC4", "\r", "\n", "\xA3\xE1",
        " ", "a"}},
      {"utf-8",
       "UTF-8",
       {"月", "朋", "【", "第", "十", "a", "A", "Ａ", "ａ", "靜", "静", "，", "。", " ", "\r", "\n",
        "😀", "é", "\xEF\xBF\xBD"}},
  };
  return all;
}

// The code page picked by `byte`.
inline const Encoding& pick(std::uint8_t byte) { return codepages()[byte % codepages().size()]; }

// The program's code page for `encoding`.
inline Codepage codepageOf(const Encoding& encoding) {
  const std::optional<Codepage> codepage = codepageNamed(encoding.name);
  FUZZ_CHECK(codepage.has_value());
  return *codepage;
}

// UTF-8 text in the character set `charset` by iconv, or nullopt when iconv can't spell it.
inline std::optional<std::string> toCharset(const char* charset, std::string_view utf8) {
  std::string out;
  if (!convert(converter(charset, "UTF-8"), utf8, out, "",
               [](std::string_view) { return std::size_t{1}; }))
    return std::nullopt;
  return out;
}

// `bytes` in the character set `charset` (as iconv names it) as UTF-8, or nullopt when iconv
// rejects them. glibc's conversion from UTF-8 to UTF-8 lets characters beyond U+10FFFF through
// (F4 90 80 80, F5 83 9E 9D, five-byte forms), which are no UTF-8: UTF-8 is checked by
// converting it to UTF-32 instead.
inline std::optional<std::string> decode(const char* charset, std::string_view bytes) {
  if (std::string_view(charset) == "UTF-8") {
    if (!toCharset("UTF-32LE", bytes)) return std::nullopt;
    return std::string(bytes);
  }
  return testing::fromCharset(charset, bytes);
}

// What the reason for a file that is not valid in the code page `charset` ends with: a hint to
// read it in another code page, when it looks like UTF-16 (it starts with either of its
// byte-order marks) or UTF-8 (it starts with UTF-8's, or iconv reads it all as UTF-8), or else
// when iconv reads it all in GBK, Big5, CP950 or GB18030, the first of them that does, never
// `charset` itself.
inline std::string hint(const char* charset, std::string_view bytes) {
  const auto says = [](const std::string& name, const std::string& option) {
    return "（看起来是 " + name + " 文件，请加 -e " + option + "）";
  };
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    return says("UTF-16", "utf-16");
  const bool utf8 = std::string_view(charset) == "UTF-8";
  if (!utf8 && (bytes.substr(0, 3) == "\xEF\xBB\xBF" || decode("UTF-8", bytes)))
    return says("UTF-8", "utf-8");
  const struct {
    const char *iconv, *name, *option;
  } others[] = {{"GBK", "GBK", "gbk"},
                {"BIG5", "Big5", "big5"},
                {"CP950", "CP950", "cp950"},
                {"GB18030", "GB18030", "gb18030"}};
  for (const auto& other : others)
    if (std::string_view(charset) != other.iconv && decode(other.iconv, bytes))
      return says(other.name, other.option);
  return "";
}

// The decoded lines of `text` (UTF-8), each with "\n" after it when it had a line break.
inline std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r' || text[k] == '\n') {
      lines.push_back(line + "\n");
      line.clear();
      if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      line += text[k];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A line without its "\n".
inline std::string_view body(std::string_view line) {
  return line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
}

// The offset of the first byte of `bytes` that iconv can't read as text in `charset`, or npos
// when it reads all of them. UTF-8 is read as decode() reads it.
inline std::size_t firstInvalid(const char* charset, std::string_view bytes) {
  const bool utf8 = std::string_view(charset) == "UTF-8";
  const iconv_t cd = converter(utf8 ? "UTF-32LE" : "UTF-8", charset);
  std::string out(bytes.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(bytes.data());
  std::size_t left = bytes.size();
  char* dst = out.data();
  std::size_t room = out.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1) && left == 0)
    return std::string_view::npos;
  return static_cast<std::size_t>(src - bytes.data());
}

// The text of a file once loaded, by iconv: a byte-order mark at its start is no part of it.
inline std::string withoutMark(std::string text) {
  if (text.starts_with("\uFEFF")) text.erase(0, 3);
  return text;
}

}  // namespace tessivar::fuzzing
