// The code pages read on Linux: GBK (the default), GB18030, Big5 (glibc's BIG5 and CP950) and
// UTF-8; and UTF-16, converted to UTF-8 as the file is read. Their tables for the checking pass are
// generated from iconv and kept in the repository (codepage_test holds them against iconv on every
// byte and byte pair); text is converted through iconv.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "platform/codepage.h"
#include "platform/codepage_table.h"
#include "platform/iconv_posix.h"
#include "text/caseless.h"

namespace tessivar {
namespace {

#include "codepage_tables.inc"

// The generated tables' second spellings follow a leading 0, which keeps an empty list valid C++.
std::shared_ptr<const CodepageTable> make(std::string name, std::vector<std::string> charsets,
                                          const std::uint64_t (&single)[4],
                                          const unsigned char* pair, const std::uint32_t* own,
                                          std::size_t owns, const std::uint64_t* quad) {
  auto table = std::make_shared<CodepageTable>();
  table->name = std::move(name);
  table->charsets = std::move(charsets);
  std::copy(std::begin(single), std::end(single), table->single.begin());
  table->pair = pair;
  table->own = own + 1;
  table->owns = owns - 1;
  table->quad = quad;
  for (unsigned k = 0; k < 256 * 256; ++k)
    if (pair[k] != 0) table->lead[k & 0xFF] = true;
  if (quad != nullptr)
    for (unsigned b = 0x81; b <= 0xFE; ++b) table->lead[b] = true;
  const char* from = table->charsets.front().c_str();
  noteControls(*table, [from](unsigned char b) {
    std::string utf8;
    const char one = static_cast<char>(b);
    convert(converter("UTF-8", from), std::string_view(&one, 1), utf8, "",
            [](std::string_view) { return std::size_t{1}; });
    return utf8.size() == 2 && utf8[0] == '\xC2' && static_cast<unsigned char>(utf8[1]) <= 0x9F;
  });
  return table;
}

#define TESSIVAR_TABLE(name, charsets, table, quad)                                               \
  make(name, charsets, k##table##Single, k##table##Pair, k##table##Own, std::size(k##table##Own), \
       quad)

// Each table is made once, on first use, and shared by every copy of its code page.
std::shared_ptr<const CodepageTable> gbk() {
  static const auto table = TESSIVAR_TABLE(
      "GBK", (std::vector<std::string>{"GBK", "CP936", "MS936", "WINDOWS-936"}), Gbk, nullptr);
  return table;
}

std::shared_ptr<const CodepageTable> gb18030() {
  static const auto table =
      TESSIVAR_TABLE("GB18030", std::vector<std::string>{"GB18030"}, Gb18030, kGb18030Quad);
  return table;
}

std::shared_ptr<const CodepageTable> big5() {
  static const auto table = TESSIVAR_TABLE("Big5", std::vector<std::string>{"BIG5"}, Big5, nullptr);
  return table;
}

std::shared_ptr<const CodepageTable> cp950() {
  static const auto table =
      TESSIVAR_TABLE("CP950", std::vector<std::string>{"CP950"}, Cp950, nullptr);
  return table;
}

std::shared_ptr<const CodepageTable> utf8() {
  static const auto table = [] {
    auto table = std::make_shared<CodepageTable>();
    table->name = "UTF-8";
    table->charsets = {"UTF-8", "UTF8"};
    table->utf8 = true;
    noteControls(*table, [](unsigned char) { return false; });
    return table;
  }();
  return table;
}

// The file is converted to UTF-8 as it is read: its text is held, searched and shown as UTF-8's.
std::shared_ptr<const CodepageTable> utf16() {
  static const auto table = [] {
    auto table = std::make_shared<CodepageTable>(*utf8());
    table->name = "UTF-16";
    table->utf16 = true;
    return table;
  }();
  return table;
}

const char* charset(const CodepageTable& table) { return table.charsets.front().c_str(); }

}  // namespace

std::optional<Codepage> codepageNamed(std::string_view name) {
  if (caselessEqual(name, "gbk") || caselessEqual(name, "cp936")) return Codepage(gbk());
  if (caselessEqual(name, "gb18030")) return Codepage(gb18030());
  if (caselessEqual(name, "big5")) return Codepage(big5());
  if (caselessEqual(name, "cp950")) return Codepage(cp950());
  if (caselessEqual(name, "utf-8") || caselessEqual(name, "utf8")) return Codepage(utf8());
  if (caselessEqual(name, "utf-16") || caselessEqual(name, "utf16")) return Codepage(utf16());
  return std::nullopt;
}

Codepage defaultCodepage() { return Codepage(gbk()); }

std::optional<std::string> Codepage::encode(std::string_view text) const {
  if (text.find("\xEF\xBF\xBD") != text.npos) return std::nullopt;  // U+FFFD
  const auto one = [](std::string_view) { return std::size_t{1}; };
  std::string out, back;
  const char* name = charset(*table_);
  // iconv may spell a character as nothing (Unicode's tag characters, for GBK): only a spelling
  // that reads back as the same text counts.
  if (!convert(converter(name, "UTF-8"), text, out, "", one) ||
      !convert(converter("UTF-8", name), out, back, "", one) || back != text)
    return std::nullopt;
  return out;
}

bool Codepage::converts() const {
  const auto none = reinterpret_cast<iconv_t>(-1);
  const char* name = charset(*table_);
  return converter(name, "UTF-8") != none && converter("UTF-8", name) != none;
}

void Codepage::toUtf8(std::string_view text, std::string& out) const {
  convert(converter("UTF-8", charset(*table_)), text, out, "\xEF\xBF\xBD",
          [](std::string_view) { return std::size_t{1}; });
}

}  // namespace tessivar
