#include "text/utf16.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

namespace tessivar {
namespace {

// `units` as bytes, in the byte order asked for.
std::string bytesOf(const std::u16string& units, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// What the conversion gives: the UTF-8 text, or the offset of the first byte that is not text.
struct Converted {
  std::string utf8;
  std::size_t invalid = std::string_view::npos;
};

Converted converted(std::string_view bytes, bool bigEndian) {
  const Utf16Measure measure = measureUtf16(bytes, bigEndian);
  if (measure.invalid != std::string_view::npos) return {"", measure.invalid};
  std::string out(measure.utf8, '\0');
  EXPECT_EQ(utf16ToUtf8(bytes, bigEndian, out.data(), out.size()), out.size());
  return {out};
}

// Each case in both byte orders, where the offsets of what is not text are the same.
TEST(Utf16Test, ConvertsOrFindsTheFirstByteThatIsNotText) {
  constexpr std::size_t kValid = std::string_view::npos;
  const struct {
    const char* name;
    std::u16string units;
    std::string odd;  // a byte after the units
    std::string utf8;
    std::size_t invalid;
  } cases[] = {
      {"nothing", u"", "", "", kValid},
      {"ASCII and NUL", std::u16string(u"a\0b", 3), "", std::string("a\0b", 3), kValid},
      {"the ends of one, two and three bytes", u"\u007F\u0080\u07FF\u0800\uFFFF", "",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", kValid},
      {"Chinese", u"床前明月光", "", "床前明月光", kValid},
      {"a byte-order mark is a character", u"\uFEFF月", "", "\xEF\xBB\xBF月", kValid},
      {"a surrogate pair", u"\U00020000\U0010FFFF", "", "\U00020000\U0010FFFF", kValid},
      {"a low surrogate alone", {u'a', u'b', 0xDC00, u'c'}, "", "", 4},
      {"a high surrogate before no low one", {u'a', 0xD840, u'b'}, "", "", 2},
      {"two high surrogates, then a low one", {0xD840, 0xD840, 0xDC00}, "", "", 0},
      {"a high surrogate at the end", {u'a', 0xD840}, "", "", 2},
      {"a high surrogate, then a byte", {0xD840}, "x", "", 0},
      {"an odd length", u"ab", "c", "", 4},
      {"one byte", u"", "a", "", 0},
  };
  for (const auto& c : cases) {
    for (const bool big : {false, true}) {
      const Converted got = converted(bytesOf(c.units, big) + c.odd, big);
      EXPECT_EQ(got.invalid, c.invalid) << c.name << (big ? ", big-endian" : "");
      EXPECT_EQ(got.utf8, c.utf8) << c.name << (big ? ", big-endian" : "");
    }
  }
}

// The room given bounds what is written, whatever the bytes: a file's mapping may be rewritten
// between measureUtf16() and the conversion (two characters measured, then 月 for each). What
// is written ends at a character's end, or where the bytes stop being UTF-16.
TEST(Utf16Test, WritesNoMoreThanItsRoom) {
  const struct {
    std::u16string units;
    std::size_t room;
    std::string written;
  } cases[] = {
      {u"月月", 2, ""}, {u"月月", 3, "月"},     {u"月月", 5, "月"},
      {u"a月", 3, "a"}, {u"\U00020000", 3, ""}, {{u'a', 0xDC00, u'b'}, 8, "a"},
  };
  for (const auto& c : cases) {
    for (const bool big : {false, true}) {
      std::string out(c.room + 4, '#');
      const std::size_t n = utf16ToUtf8(bytesOf(c.units, big), big, out.data(), c.room);
      EXPECT_EQ(out.substr(0, n), c.written) << c.room << (big ? ", big-endian" : "");
      EXPECT_EQ(out.substr(c.room), "####") << c.room << (big ? ", big-endian" : "");
    }
  }
}

// glibc's iconv as the reference: the same text, or a failure at the same byte, for random
// sequences of code units around every boundary and of surrogates in any order.
TEST(Utf16Test, ReadsAsIconvReads) {
  const char16_t alphabet[] = {0x0041, 0x0000, 0x007F, 0x0080, 0x07FF, 0x0800,
                               0x6708, 0xD7FF, 0xE000, 0xFEFF, 0xFFFF, 0xD800,
                               0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00};
  std::mt19937 random(35);
  for (int round = 0; round < 4000; ++round) {
    const bool big = round % 2 == 1;
    std::u16string units;
    for (int k = static_cast<int>(random() % 10); k > 0; --k)
      units += alphabet[random() % std::size(alphabet)];
    std::string bytes = bytesOf(units, big);
    if (random() % 4 == 0) bytes += 'x';
    const iconv_t cd = iconv_open("UTF-8", big ? "UTF-16BE" : "UTF-16LE");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(bytes.size() * 2 + 4, '\0');
    char* in = bytes.data();
    char* to = out.data();
    std::size_t left = bytes.size(), room = out.size();
    const bool whole = iconv(cd, &in, &left, &to, &room) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    const Converted got = converted(bytes, big);
    const std::size_t stop = static_cast<std::size_t>(in - bytes.data());
    EXPECT_EQ(got.invalid, whole ? std::string_view::npos : stop) << round;
    if (whole) {
      EXPECT_EQ(got.utf8, out.substr(0, out.size() - room)) << round;
    }
  }
}

}  // namespace
}  // namespace tessivar
