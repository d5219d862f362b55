#include "platform/terminal_charset_posix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

// What the terminal's bytes, read in `pieces`, give as UTF-8; then, with `release`, once no more
// come.
std::string decoded(const char* codeset, const std::vector<std::string>& pieces, bool release) {
  TerminalCharset charset(codeset);
  std::string utf8;
  for (const std::string& piece : pieces) charset.decode(piece, utf8);
  if (release) charset.release(utf8);
  return utf8;
}

TEST(TerminalCharsetTest, ReadInGbk) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    bool release;
    std::string utf8;
  } cases[] = {
      {"whole characters and a sequence", {"\xC3\xF7\xD4\xC2\x1B[Aa"}, false, "明月\x1B[Aa"},
      {"a character cut across reads", {"\xC3", "\xF7\xD4", "\xC2"}, false, "明月"},
      {"a lead byte still waiting", {"a\xC3"}, false, "a"},
      {"a lead byte that nothing followed", {"a\xC3"}, true, "a\xFF"},
      {"a byte that starts no character", {"\xFFz"}, false, "\xFFz"},
      {"a lead byte before ASCII", {"\xC3\x0Dz"}, false, "\xFF\x0Dz"},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded("GBK", c.pieces, c.release), c.utf8) << c.name;
}

TEST(TerminalCharsetTest, Utf8AndAsciiPassUnchanged) {
  for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "no-such-charset"}) {
    EXPECT_EQ(decoded(codeset, {"\xE6\x98", "\x8E\x80"}, false), "明\x80") << codeset;
    std::string out;
    TerminalCharset(codeset).encode("明 \xFF", out);
    EXPECT_EQ(out, "明 \xFF") << codeset;
  }
}

TEST(TerminalCharsetTest, WrittenInGbk) {
  std::string out;
  // 😀 (two columns) and ṡ (one) have no spelling in GBK: a ? for each column.
  TerminalCharset("GBK").encode("\x1B[7m明月\xF0\x9F\x98\x80│\xE1\xB9\xA1─\x1B[0m", out);
  EXPECT_EQ(out, "\x1B[7m\xC3\xF7\xD4\xC2??\xA9\xA6?\xA9\xA4\x1B[0m");
}

}  // namespace
}  // namespace tessivar
