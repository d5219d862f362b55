#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"

namespace tessivar {
namespace {

using testing::gbk;

// Whether iconv takes `bytes` as text in `charset`.
bool viaIconv(const char* charset, std::string_view bytes) {
  return testing::fromCharset(charset, bytes).has_value();
}

bool checked(const Codepage& codepage, std::string bytes) {
  std::vector<std::size_t> marked, respelled;
  return codepage.check(bytes, "", marked, respelled) == std::string_view::npos;
}

// The code page of that name, which must be known.
Codepage named(const char* name) {
  const std::optional<Codepage> codepage = codepageNamed(name);
  if (!codepage) throw std::runtime_error(std::string("no code page ") + name);
  return *codepage;
}

// The code pages read on Linux, by the names the command line takes and iconv's.
const struct {
  const char* name;
  const char* iconv;
} kCodepages[] = {{"gbk", "GBK"},
                  {"gb18030", "GB18030"},
                  {"big5", "BIG5"},
                  {"cp950", "CP950"},
                  {"UTF-8", "UTF-8"}};

TEST(CodepageTest, ChecksLikeIconvOnEveryByteAndPair) {
  for (const auto& codepage : kCodepages) {
    const Codepage chosen = named(codepage.name);
    std::size_t valid = 0;
    for (int first = 0; first <= 0xFF; ++first) {
      const std::string single(1, static_cast<char>(first));
      ASSERT_EQ(checked(chosen, single), viaIconv(codepage.iconv, single))
          << codepage.name << std::hex << first;
      for (int second = 0; second <= 0xFF; ++second) {
        const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
        const bool expected = viaIconv(codepage.iconv, pair);
        ASSERT_EQ(checked(chosen, pair), expected)
            << codepage.name << std::hex << ' ' << first << ' ' << second;
        valid += expected;
      }
    }
    // Beyond pairs of one-byte characters: the code page's own (UTF-8 has 1920 of two bytes).
    EXPECT_GT(valid, 128u * 128u + 1900u) << codepage.name;
  }
}

// GB18030's four-byte characters, with lead bytes from each of its ranges.
TEST(CodepageTest, ChecksGb18030FourByteCharactersLikeIconv) {
  const Codepage gb18030 = named("gb18030");
  std::size_t valid = 0;
  for (const int a : {0x81, 0x84, 0x85, 0x90, 0xE3, 0xE4, 0xFE})
    for (int b = 0x2F; b <= 0x3A; ++b)
      for (int c = 0x80; c <= 0xFF; ++c)
        for (int d = 0x2F; d <= 0x3A; ++d) {
          const std::string four = {static_cast<char>(a), static_cast<char>(b),
                                    static_cast<char>(c), static_cast<char>(d)};
          const bool expected = viaIconv("GB18030", four);
          ASSERT_EQ(checked(gb18030, four), expected)
              << std::hex << a << ' ' << b << ' ' << c << ' ' << d;
          valid += expected;
        }
  EXPECT_GT(valid, 20000u);
}

// Whether UTF-8 text holds a control character other than a tab or a line break: C0, DEL, C1.
bool holdsControls(std::string_view utf8) {
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    const auto b = static_cast<unsigned char>(utf8[k]);
    if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F ||
        (b == 0xC2 && k + 1 < utf8.size() && static_cast<unsigned char>(utf8[k + 1]) <= 0x9F))
      return true;
  }
  return false;
}

// mayHoldControls() is true of every character that iconv reads as a control, and of no other
// (Big5's 80 is U+0080; GB18030 spells C1 in four bytes), then of text that holds one anywhere.
TEST(CodepageTest, TellsCharactersThatAreControlsLikeIconv) {
  for (const auto& codepage : kCodepages) {
    const Codepage chosen = named(codepage.name);
    // Every byte alone, every pair whose first byte is no character alone, and the four-byte
    // forms that spell U+0080 to U+04xx.
    std::vector<std::string> characters;
    for (int first = 0; first <= 0xFF; ++first) {
      characters.push_back(std::string(1, static_cast<char>(first)));
      if (!viaIconv(codepage.iconv, characters.back()))
        for (int second = 0; second <= 0xFF; ++second)
          characters.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
    if (std::string_view(codepage.iconv) == "GB18030")
      for (int c = 0x81; c <= 0x86; ++c)
        for (int d = 0x30; d <= 0x39; ++d)
          characters.push_back({'\x81', '\x30', static_cast<char>(c), static_cast<char>(d)});
    std::size_t controls = 0;
    for (const std::string& character : characters) {
      const std::optional<std::string> utf8 = testing::fromCharset(codepage.iconv, character);
      if (!utf8) continue;
      const bool expected = holdsControls(*utf8);
      ASSERT_EQ(chosen.mayHoldControls(character), expected)
          << codepage.name << " " << std::hex << static_cast<unsigned>(character[0]) << " of "
          << character.size();
      controls += expected;
    }
    EXPECT_GE(controls, 30u) << codepage.name;  // C0 but tab, LF and CR, and DEL
  }
  const struct {
    const char* name;
    std::string text;
    bool holds;
  } cases[] = {
      {"gbk", gbk("床前明月光，\t疑是地上霜。\r\n举头\r"), false},
      {"gbk", gbk("床前\x1b]0;x\x07明月"), true},
      {"gbk", gbk("霜") + "\x80", false},  // the euro sign, which GBK spells 80
      {"big5", "\xA4\x51\x80", true},
      {"utf-8", "明月\xC2\xB7光", false},  // U+00B7, the middle dot
      {"utf-8",
       "明月\xC2\x9B"
       "31m",
       true},
      {"gb18030", gbk("明月") + "\x81\x30\x83\x37", true},   // U+009B
      {"gb18030", gbk("明月") + "\x81\x30\x84\x32", false},  // U+00A0
  };
  for (const auto& c : cases)
    EXPECT_EQ(named(c.name).mayHoldControls(c.text), c.holds) << c.name << " " << c.text;
  // Text is read in blocks of 64 bytes: a control is found at every offset, one that runs
  // across two blocks too, and the bytes of none (U+00B7, U+00A0) are passed over anywhere.
  const struct {
    const char* name;
    std::string_view spelled;
    bool holds;
  } placed[] = {
      {"gbk", "\x1b", true},
      {"gbk", "\x7f", true},
      {"big5", "\x80", true},
      {"utf-8", "\xC2\x9B", true},
      {"utf-8", "\xC2\xB7", false},
      {"gb18030", "\x81\x30\x83\x37", true},
      {"gb18030", "\x81\x30\x84\x32", false},
  };
  for (const auto& c : placed)
    for (std::size_t at = 0; at < 200; ++at) {
      const std::string text = std::string(at, 'a') + std::string(c.spelled) + std::string(99, 'a');
      ASSERT_EQ(named(c.name).mayHoldControls(text), c.holds) << c.name << " at " << at;
    }
}

// The check tells where the text stops being valid: at the first byte of the character that is
// not one, or that the end cuts off.
TEST(CodepageTest, ReportsTheFirstInvalidByte) {
  const struct {
    const char* name;
    std::string text;
    std::size_t at;
  } cases[] = {
      {"gbk", "ab\xFF" + gbk("月"), 2},
      {"gbk", gbk("月\n") + "\xB5", 3},                // a lead byte cut off by the end
      {"gbk", "a\n\x81\x7F" + gbk("月"), 2},           // a pair that is no character
      {"gbk", gbk("尽尽") + "\xB5\n", 4},              // a lead byte before a line break
      {"gb18030", "\x81\x30\x81\x30\x81\x30\x81", 4},  // four bytes cut off
      {"big5", "\xA4\x40\xA4", 2},
      {"utf-8", "a月\xE6\x9C", 4},
      {"utf-8", "\xEF\xBB\xBF\xC0\x80", 3},  // an overlong form
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> marked, respelled;
    EXPECT_EQ(named(c.name).check(c.text, "", marked, respelled), c.at) << c.name << " " << c.text;
  }
}

// Big5 spells 十 as A451 and as A2CC: the check notes the second, without writing the text,
// and respell() rewrites it to the first.
TEST(CodepageTest, RewritesSecondSpellings) {
  const Codepage big5 = named("big5");
  const std::string stored = "\xA2\xCC\xA4\x51\r\n\xA2\xCC";
  std::string text = stored;
  std::vector<std::size_t> marked, respelled;
  ASSERT_EQ(big5.check(text, "", marked, respelled), std::string_view::npos);
  EXPECT_EQ(text, stored);
  EXPECT_EQ(respelled, (std::vector<std::size_t>{0, 6}));
  for (const std::size_t at : respelled) big5.respell(text.data() + at);
  EXPECT_EQ(text, "\xA4\x51\xA4\x51\r\n\xA4\x51");
  EXPECT_EQ(big5.encode("十"), "\xA4\x51");
}

TEST(CodepageTest, NotesLinesThatBeginWithTheMark) {
  const std::string mark = gbk("第");
  const struct {
    std::string text;
    std::vector<std::size_t> marked;
  } cases[] = {
      {gbk("第一\n第二"), {0, 5}},
      {gbk("甲\r\n第\r第\n\r第"), {4, 7, 11}},
      {gbk("甲第\n 第\n"), {}},                      // not first in its line
      {gbk("第"), {0}},                              // the whole file
      {gbk("\n") + mark.substr(0, 1) + "\x40", {}},  // only the mark's first byte
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::vector<std::size_t> marked, respelled;
    ASSERT_EQ(named("gbk").check(text, mark, marked, respelled), std::string_view::npos) << c.text;
    EXPECT_EQ(marked, c.marked) << c.text;
  }
}

// Character starts in each code page, asked about every offset in turn with one `known` carried
// along (as a scan does) and each offset afresh from 0, against a walk with iconv from the first
// byte. The texts spell characters across boundaries: 【 across 尽尽 in GBK, ASCII digits inside
// GB18030's four-byte characters, ASCII letters as trail bytes.
TEST(CodepageTest, CharacterStarts) {
  const struct {
    const char* name;
    const char* iconv;
    std::string text;
  } cases[] = {
      {"gbk", "GBK", gbk("尽尽【〉第第a第\r\n，。A") + "\x80" + gbk("乙@") + "\x81\x40\x81\x40"},
      {"gb18030", "GB18030",
       "1\x81\x30\x81\x31"
       "1\x81\x31\x81\x30\r\n\xB5\xDA\x81\x30\x81\x30"
       "0"},
      {"big5", "BIG5", "\xA4\x40\xA4\x41\xA1\x40\xA4\xA1\r\nA\xA4\x51"},
      {"utf-8", "UTF-8", "a月\r\n光😀"},
  };
  for (const auto& c : cases) {
    const Codepage chosen = named(c.name);
    const std::string& text = c.text;
    ASSERT_TRUE(checked(chosen, text)) << c.name;
    std::vector<bool> starts(text.size(), false);
    for (std::size_t k = 0; k < text.size();) {
      starts[k] = true;
      std::size_t n = 1;
      while (!viaIconv(c.iconv, text.substr(k, n))) ++n;
      k += n;
    }
    std::size_t known = 0, holder = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (starts[at]) holder = at;
      EXPECT_EQ(chosen.startsCharacter(text, at, known), starts[at]) << c.name << " at " << at;
      // `known` moves up to the start of the character that holds `at`: a writer that cuts
      // text into pieces at a character start relies on it.
      EXPECT_EQ(known, holder) << c.name << " at " << at;
      std::size_t fresh = 0;
      EXPECT_EQ(chosen.startsCharacter(text, at, fresh), starts[at]) << c.name << " at " << at;
    }
  }
}

TEST(CodepageTest, ConvertsEntriesInAndLinesOut) {
  const Codepage gbk936 = named("gbk");
  EXPECT_EQ(gbk936.encode("床前明月光，€ a"), gbk("床前明月光，") + "\x80 a");
  EXPECT_EQ(gbk936.encode("\xEF\xBF\xBD"), std::nullopt);  // U+FFFD: bytes that were not text
  EXPECT_EQ(gbk936.encode("月😀"), std::nullopt);
  EXPECT_EQ(gbk936.encode(""), "");
  // iconv spells Unicode's tag characters as nothing: an entry that holds one is not spelled,
  // or it would be found in every line, in every code page.
  // (UTF-8 and GB18030, which hold every character, spell them.)
  for (const char* name : {"gbk", "gb18030", "big5", "cp950", "utf-8"}) {
    const Codepage chosen = named(name);
    const bool utf8 = std::string_view(name) == "utf-8";
    if (std::string_view(name) == "gb18030") {
      EXPECT_EQ(chosen.encode("明\xF3\xA0\x81\x81"), "\xC3\xF7\xD3\x36\x9C\x33");
      continue;
    }
    const std::string tag = "\xF3\xA0\x81\x81";  // U+E0041
    EXPECT_EQ(chosen.encode(tag), utf8 ? std::optional(tag) : std::nullopt) << name;
    EXPECT_EQ(chosen.encode("明" + tag), utf8 ? std::optional("明" + tag) : std::nullopt) << name;
    EXPECT_EQ(chosen.encode("\xEF\xBF\xBD"), std::nullopt) << name;  // U+FFFD
    EXPECT_NE(chosen.encode("明月"), std::nullopt) << name;
  }

  std::string out = "x";
  gbk936.toUtf8(gbk("【静夜思】\r\n") + "\x80", out);
  EXPECT_EQ(out, "x【静夜思】\r\n€");
  out.clear();
  gbk936.toUtf8("a\xFF" + gbk("月"), out);  // overwritten since the check
  EXPECT_EQ(out, "a\xEF\xBF\xBD月");

  EXPECT_TRUE(gbk936.isCharset("GBK"));
  EXPECT_TRUE(gbk936.isCharset("cp936"));
  EXPECT_FALSE(gbk936.isCharset("GB18030"));
  EXPECT_FALSE(gbk936.isCharset("UTF-8"));
  EXPECT_FALSE(gbk936.isCharset(""));
  EXPECT_TRUE(named("utf8").isCharset("utf-8"));
}

// Every code page read is converted by iconv both ways; one whose converter iconv lacks is told
// apart.
// The full-screen reader converts lines on its own thread while its search thread converts
// others: each conversion must come out whole.
TEST(CodepageTest, ConvertsOnSeveralThreadsAtOnce) {
  const Codepage gbk = *codepageNamed("gbk");
  const std::string line = *gbk.encode("床前明月光，疑是地上霜。举头望明月，低头思故乡。");
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < wrong.size(); ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < 50000; ++k) {
        std::string out;
        gbk.toUtf8(line, out);
        wrong[t] += out != "床前明月光，疑是地上霜。举头望明月，低头思故乡。";
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (const int n : wrong) EXPECT_EQ(n, 0);
}

TEST(CodepageTest, ConvertsOnlyWhereIconvHasTheConverters) {
  for (const auto& codepage : kCodepages)
    EXPECT_TRUE(named(codepage.name).converts()) << codepage.name;
  EXPECT_TRUE(defaultCodepage().converts());
  EXPECT_FALSE(testing::unconvertible("GBK").converts());
}

// Code pages are named as the command line names them, without case; each is its own object,
// so that two may be used side by side.
TEST(CodepageTest, NamedWithoutCaseSideBySide) {
  EXPECT_EQ(codepageNamed("ebcdic"), std::nullopt);
  EXPECT_EQ(codepageNamed(""), std::nullopt);
  EXPECT_EQ(named("CP936").name(), "GBK");
  EXPECT_EQ(named("Big5").name(), "Big5");
  EXPECT_EQ(defaultCodepage().name(), "GBK");
  // A UTF-16 file is held as UTF-8 text: only its name and isUtf16() tell it from UTF-8.
  const Codepage utf16 = named("UTF16");
  EXPECT_EQ(utf16.name(), "UTF-16");
  EXPECT_TRUE(utf16.isUtf16() && utf16.isUtf8() && utf16.isCharset("utf-8"));
  EXPECT_EQ(utf16.encode("月"), "月");
  EXPECT_FALSE(named("utf-8").isUtf16());
  const Codepage gbk936 = named("gbk"), big5 = named("big5");
  EXPECT_EQ(gbk936.encode("十"), gbk("十"));
  EXPECT_EQ(big5.encode("十"), "\xA4\x51");
  EXPECT_EQ(gbk936.encode("十"), gbk("十"));
}

}  // namespace
}  // namespace tessivar
