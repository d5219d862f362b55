#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

// Any bytes read as characters: each byte that starts no valid character is one U+FFFD, and the
// byte after it is read afresh.
TEST(Utf8Test, NextReadsEveryByteAsText) {
  const struct {
    const char* name;
    std::string bytes;
    std::u32string characters;
  } cases[] = {
      {"ASCII, NUL included", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
      {"two, three and four bytes", "\xC3\xA9\xE9\x9D\x99\xF0\x9F\x98\x80", U"é静😀"},
      {"U+FFFD itself", "\xEF\xBF\xBD", U"\uFFFD"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       U"a\uFFFDb"},
      {"a character cut off by the end", "a\xE9\x9D", U"a\uFFFD\uFFFD"},
      {"a character cut off by another", "\xE9\x9D\xE9\x9D\x99", U"\uFFFD\uFFFD静"},
      {"an overlong form", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"GBK bytes", "\xBE\xB2", U"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    std::u32string read;
    for (std::size_t at = 0; at < c.bytes.size();) {
      const std::size_t before = at;
      read.push_back(utf8Next(c.bytes, at));
      ASSERT_GT(at, before) << c.name;
    }
    EXPECT_EQ(read, c.characters) << c.name;
  }
}

}  // namespace
}  // namespace tessivar
