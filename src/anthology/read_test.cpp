#include "anthology/read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dialogue/start.h"
#include "fixture.h"

namespace tessivar {
namespace {

using testing::gbk;
using testing::Script;
using testing::scripted;
using testing::TempDir;

const std::string kRule = std::string(48, '=') + "\n";

// What a file gave, and what the dialogue's start showed of it.
struct Loaded {
  std::vector<std::string> lines;  // each as stored, its break included
  std::vector<std::size_t> headings;
  std::string shown;
  std::string complained;
  bool read = false;
  Failure failure;
};

Loaded load(const std::string& path, const Codepage& codepage = *codepageNamed("gbk")) {
  Script script;
  Console console = scripted(script, codepage);
  const Read got = read(path, codepage);
  EXPECT_EQ(start(path, got, codepage, console), got.texts.has_value()) << path;
  const std::optional<Texts>& texts = got.texts;
  Loaded loaded;
  loaded.read = texts.has_value();
  loaded.shown = script.shown;
  loaded.complained = script.complained;
  loaded.failure = got.failure;
  if (!texts) return loaded;
  for (std::size_t at = 0; at < texts->all().size();) {
    const Line line = lineFrom(*texts, at);
    loaded.lines.emplace_back(whole(*texts, line));
    at = line.next;
  }
  loaded.headings = texts->headings;
  return loaded;
}

Loaded loadBytes(std::string_view bytes) {
  TempDir dir;
  return load(dir.file("Tessivar.txt", bytes));
}

struct Case {
  const char* name;
  std::string bytes;  // the file as stored
  std::vector<std::string> lines;
  std::vector<std::size_t> headings;  // byte offsets
  std::string shown;
};

TEST(ReadTest, SplitsLinesAndWritesThePreamble) {
  const Case cases[] = {
      {"LF",
       gbk("序\n第一卷\n【静夜思】李白\n"),
       {gbk("序\n"), gbk("第一卷\n"), gbk("【静夜思】李白\n")},
       {3},
       "序\n" + kRule},
      {"CR LF",
       gbk("序\r\n第一卷\r\n床前明月光\r\n"),
       {gbk("序\r\n"), gbk("第一卷\r\n"), gbk("床前明月光\r\n")},
       {4},
       "序\n" + kRule},
      {"lone CR and mixed",
       gbk("甲\r乙\r\n丙\n\r丁"),
       {gbk("甲\r"), gbk("乙\r\n"), gbk("丙\n"), "\r", gbk("丁")},
       {},
       "甲\n乙\n丙\n\n丁" + kRule},
      {"blank lines are lines",
       gbk("\r\n\r\n第\r\n"),
       {"\r\n", "\r\n", gbk("第\r\n")},
       {4},
       "\n\n" + kRule},
      {"no final break, no heading",
       gbk("序\n无题"),
       {gbk("序\n"), gbk("无题")},
       {},
       "序\n无题" + kRule},
      {"empty file", "", {}, {}, kRule},
      {"first line is a heading",
       gbk("第一卷\n【题】\n"),
       {gbk("第一卷\n"), gbk("【题】\n")},
       {0},
       kRule},
      {"heading mark not first",
       gbk(" 第一卷\n甲第\n第"),
       {gbk(" 第一卷\n"), gbk("甲第\n"), gbk("第")},
       {13},
       " 第一卷\n甲第\n" + kRule},
      {"NUL bytes are text",
       std::string("a\0b\n\0\n", 6),
       {std::string("a\0b\n", 4), std::string("\0\n", 2)},
       {},
       std::string("a\0b\n\0\n", 6) + kRule},
      {"euro sign of code page 936", "\x80\n", {"\x80\n"}, {}, "€\n" + kRule},
  };
  for (const Case& c : cases) {
    const Loaded got = loadBytes(c.bytes);
    EXPECT_EQ(got.lines, c.lines) << c.name;
    EXPECT_EQ(got.headings, c.headings) << c.name;
    EXPECT_EQ(got.shown, c.shown) << c.name;
  }
}

const std::string kUtf8Hint = "（看起来是 UTF-8 文件，请加 -e utf-8）";

// The hint for a file that looks like text in the code page named `name`, read by -e `option`.
std::string looksLike(const std::string& name, const std::string& option) {
  return "（看起来是 " + name + " 文件，请加 -e " + option + "）";
}

// A file that gives no text shows the file error alone, and the reason on the error output: for
// text that is not valid, from which byte on (counted from 1, a byte-order mark included), and
// which other code page it looks like being in, if any.
TEST(ReadTest, FailuresWriteOnlyTheMessageAndTheReason) {
  const struct {
    const char* name;
    const char* codepage;
    std::string bytes;
    std::size_t at;  // the offset reported
    std::string reason;
  } cases[] = {
      {"invalid single byte at the very end", "gbk", gbk("第一卷\n序\n") + "\xFF", 10,
       "第 11 字节起不是 GBK 文字"},
      {"lead byte cut off by the end", "gbk", gbk("序\n") + "\xB5", 3, "第 4 字节起不是 GBK 文字"},
      {"lead byte before a line break", "gbk", "\xB5\n", 0, "第 1 字节起不是 GBK 文字"},
      {"invalid trail byte in the middle", "gbk", "a\n\x81\x7F\nb\n", 2,
       "第 3 字节起不是 GBK 文字"},
      {"after a byte-order mark", "utf-8", "\xEF\xBB\xBF月\xFF", 6, "第 7 字节起不是 UTF-8 文字"},
      {"Big5", "big5", "\xA4\x40\xA4", 2, "第 3 字节起不是 Big5 文字"},
      // A file that looks like UTF-8 in another code page: valid UTF-8 throughout, or after
      // UTF-8's byte-order mark whatever follows. 月 is E6 9C 88: GBK reads E6 9C, then 88 before
      // the line break starts nothing.
      {"UTF-8 in GBK", "gbk", "月\n", 2, "第 3 字节起不是 GBK 文字" + kUtf8Hint},
      {"UTF-8 with its byte-order mark in GBK", "gbk", "\xEF\xBB\xBF\n", 2,
       "第 3 字节起不是 GBK 文字" + kUtf8Hint},
      {"a byte-order mark, then bytes that are not UTF-8", "gbk", "\xEF\xBB\xBF\n\xFF", 2,
       "第 3 字节起不是 GBK 文字" + kUtf8Hint},
      {"UTF-8 in GB18030", "gb18030", "月\n", 2, "第 3 字节起不是 GB18030 文字" + kUtf8Hint},
      {"UTF-8 in Big5", "big5", "月\n", 0, "第 1 字节起不是 Big5 文字" + kUtf8Hint},
      // Not UTF-8: no hint.
      {"ASCII but for one byte", "gbk", "ab\n\xFF\n", 3, "第 4 字节起不是 GBK 文字"},
      {"a UTF-8 character cut off by the end", "gbk", "月\n\xE6\x9C", 2,
       "第 3 字节起不是 GBK 文字"},
      {"UTF-8 read as UTF-8", "utf-8", "月\xE6\x9C", 3, "第 4 字节起不是 UTF-8 文字"},
      // Valid in another code page that the program reads: the first of GBK, Big5, CP950 and
      // GB18030 that reads it all. 一 is A4 40 in Big5, no GBK character; GB18030 reads it too.
      {"Big5 in GBK", "gbk", "\xA4\x40\n", 0,
       "第 1 字节起不是 GBK 文字" + looksLike("Big5", "big5")},
      {"Big5 in UTF-8", "utf-8", "a\xA4\x40\n", 1,
       "第 2 字节起不是 UTF-8 文字" + looksLike("Big5", "big5")},
      // 床前 in GBK is valid Big5 and GB18030 too: GBK comes first.
      {"GBK in UTF-8", "utf-8", gbk("床前\n"), 0,
       "第 1 字节起不是 UTF-8 文字" + looksLike("GBK", "gbk")},
      // 丂 is 81 40 in GBK, no Big5 character.
      {"GBK in Big5", "big5", "\x81\x40\n", 0,
       "第 1 字节起不是 Big5 文字" + looksLike("GBK", "gbk")},
      // 𠀀 is 95 32 82 36, four bytes of GB18030 only.
      {"GB18030 in GBK", "gbk", "a\x95\x32\x82\x36", 1,
       "第 2 字节起不是 GBK 文字" + looksLike("GB18030", "gb18030")},
      {"GB18030 in Big5", "big5", "\x95\x32\x82\x36", 0,
       "第 1 字节起不是 Big5 文字" + looksLike("GB18030", "gb18030")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("Tessivar.txt", c.bytes);
    const Loaded got = load(path, *codepageNamed(c.codepage));
    EXPECT_FALSE(got.read) << c.name;
    EXPECT_EQ(got.failure.why, ReadError::kInvalid) << c.name;
    EXPECT_EQ(got.failure.at, c.at) << c.name;
    EXPECT_EQ(got.shown, "文件错误，没有找到" + path + ",或者编码/内容有误！\n") << c.name;
    EXPECT_EQ(got.complained, "tessivar：" + path + "：" + c.reason + "。\n") << c.name;
  }

  TempDir dir;
  const std::string missing = dir.path + "/Tessivar.txt";
  const Loaded none = load(missing);
  EXPECT_EQ(none.failure.why, ReadError::kMissing);
  EXPECT_EQ(none.shown, "文件错误，没有找到" + missing + ",或者编码/内容有误！\n");
  EXPECT_EQ(none.complained, "tessivar：" + missing + "：没有这个文件。\n");
  const Loaded folder = load(dir.path);
  EXPECT_EQ(folder.failure.why, ReadError::kNotRegular);
  EXPECT_EQ(folder.shown, "文件错误，没有找到" + dir.path + ",或者编码/内容有误！\n");
  EXPECT_EQ(folder.complained, "tessivar：" + dir.path + "：不是普通文件。\n");
}

// A file whose size says 0 is read to its end, as cat reads it: those of /proc are made as they
// are read. readToEnd() takes the bytes in pieces of any size, well past its first buffer, and
// gives up on a failed read.
TEST(ReadTest, FilesOfSizeZeroAreReadToTheirEnd) {
  const Loaded status = load("/proc/self/status");
  ASSERT_TRUE(status.read) << status.complained;
  ASSERT_FALSE(status.lines.empty());
  EXPECT_TRUE(status.lines[0].starts_with("Name:\t")) << status.lines[0];
  EXPECT_TRUE(status.shown.starts_with(status.lines[0])) << status.shown;

  std::string text;
  for (int k = 0; k < 3000; ++k) text += "line " + std::to_string(k) + "\n";
  // `text` given `piece` bytes at a time; a read fails once `failAt` bytes are given.
  const auto given = [&text](std::size_t piece, std::size_t failAt,
                             std::size_t most = kMostUnsized) {
    std::size_t at = 0;
    return readToEnd(
        [&](char* into, std::size_t room) -> std::ptrdiff_t {
          if (at >= failAt) return -1;
          const std::size_t n = std::min({piece, room, text.size() - at});
          std::memcpy(into, text.data() + at, n);
          at += n;
          return static_cast<std::ptrdiff_t>(n);
        },
        most);
  };
  for (const std::size_t piece : {1, 7, 4096, 1 << 20}) {
    const std::optional<File> got = given(piece, text.size() + 1);
    ASSERT_TRUE(got.has_value()) << piece;
    EXPECT_EQ(got->bytes(), text) << piece;
  }
  // A file that never ends (/proc/self/pagemap, say) is given up past the bound.
  const auto endless = [](std::size_t most) {
    return readToEnd(
        [](char* into, std::size_t room) -> std::ptrdiff_t {
          std::memset(into, 'x', room);
          return static_cast<std::ptrdiff_t>(room);
        },
        most);
  };
  for (const std::size_t most : {std::size_t{0}, std::size_t{5000}, std::size_t{1} << 20})
    EXPECT_FALSE(endless(most).has_value()) << most;
  // A file of exactly the bound is whole; one byte more is too much.
  ASSERT_TRUE(given(4096, text.size() + 1, text.size()).has_value());
  EXPECT_EQ(given(4096, text.size() + 1, text.size())->bytes(), text);
  EXPECT_FALSE(given(4096, text.size() + 1, text.size() - 1).has_value());
  EXPECT_FALSE(given(100, 5000).has_value());
  EXPECT_FALSE(given(100, 0).has_value());
  text.clear();
  const std::optional<File> none = given(100, 1);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->size, 0u);
}

// A file larger than the memory the program may have is unreadable, as on Windows, whose buffer
// is allocated whole: readToEnd() gives up when its buffer can't grow, and throws nothing. The
// child's address space is bounded to 64 MiB more than it holds. Sanitizers reserve address
// space of their own, and can't run under such a bound.
#ifndef TESSIVAR_SANITIZED
TEST(ReadTest, AFileLargerThanMemoryIsUnreadable) {
  const auto run = [] {
    testing::boundAddressSpace(std::size_t{64} << 20);
    const std::optional<File> got = readToEnd(
        [](char* into, std::size_t room) -> std::ptrdiff_t {
          std::memset(into, 'x', room);
          return static_cast<std::ptrdiff_t>(room);
        },
        std::size_t{1} << 40);
    std::_Exit(got.has_value() ? 1 : 0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
#endif

// A code page that the system can't convert (iconv without its converter) is told before the
// file is looked at, a valid file and a missing one alike: the file error, and on the error
// output which code page, naming no file.
TEST(ReadTest, ACodePageThatCantBeConvertedIsTold) {
  TempDir dir;
  const Codepage lacking = testing::unconvertible("GBK");
  for (const std::string& path : {dir.file("Tessivar.txt", "序\n第一卷\n"), dir.path + "/无.txt"}) {
    const Loaded got = load(path, lacking);
    EXPECT_FALSE(got.read) << path;
    EXPECT_EQ(got.failure.why, ReadError::kUnconvertible) << path;
    EXPECT_EQ(got.shown, "文件错误，没有找到" + path + ",或者编码/内容有误！\n") << path;
    EXPECT_EQ(got.complained, "tessivar：这个系统不能转换 GBK 编码（iconv 缺少转换器）。\n")
        << path;
  }
}

// What the code page changes on the way in: a byte-order mark where the code page spells U+FEFF
// is no part of the text (and so no part of the preamble, nor in the way of a first heading);
// Big5's second spellings read as its own; UTF-16, either way round, is UTF-8 text. The file
// itself, mapped, is never written.
TEST(ReadTest, ByteOrderMarksAndSecondSpellings) {
  using namespace std::string_literals;
  const struct {
    const char* codepage;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<std::size_t> headings;
    std::string shown;
  } cases[] = {
      {"utf-8", "\xEF\xBB\xBF第一卷\n【题】\n", {"第一卷\n", "【题】\n"}, {0}, kRule},
      {"utf-8", "\xEF\xBB\xBF序\n", {"序\n"}, {}, "序\n" + kRule},
      {"utf-8", "\xEF\xBB\xBF", {}, {}, kRule},
      {"utf-8", "a\xEF\xBB\xBF\n", {"a\xEF\xBB\xBF\n"}, {}, "a\xEF\xBB\xBF\n" + kRule},
      {"gb18030", "\x84\x31\x95\x33\xB5\xDA\n", {"\xB5\xDA\n"}, {0}, kRule},
      // In GBK these bytes are 锘 and a byte that starts no character.
      {"gbk", "\xEF\xBB\xBF\n", {}, {}, "文件错误，没有找到"},
      {"big5",
       "\xA2\xCC\r\n\xA4\x51\xA2\xCC",
       {"\xA4\x51\r\n", "\xA4\x51\xA4\x51"},
       {},
       "十\n十十" + kRule},
      // 第一卷 is U+7B2C U+4E00 U+5377, 序 U+5E8F; little-endian unless the mark says otherwise.
      {"utf-16", "\xFF\xFE\x2C\x7B\x00\x4E\x77\x53\r\0\n\0"s, {"第一卷\r\n"}, {0}, kRule},
      {"utf-16", "\xFE\xFF\x5E\x8F\0\n"s, {"序\n"}, {}, "序\n" + kRule},
      {"utf-16", "\x8F\x5E\n\0"s, {"序\n"}, {}, "序\n" + kRule},
      {"utf-16", "\xFF\xFE", {}, {}, kRule},
      {"utf-16", "\xFF\xFE\xFF\xFE"s, {"\xEF\xBB\xBF"}, {}, "\xEF\xBB\xBF" + kRule},
  };
  for (const auto& c : cases) {
    const std::optional<Codepage> codepage = codepageNamed(c.codepage);
    ASSERT_TRUE(codepage.has_value());
    TempDir dir;
    const std::string path = dir.file("Tessivar.txt", c.bytes);
    const Loaded got = load(path, *codepage);
    EXPECT_EQ(got.lines, c.lines) << c.codepage << " " << c.bytes;
    EXPECT_EQ(got.headings, c.headings) << c.codepage << " " << c.bytes;
    EXPECT_TRUE(got.shown.starts_with(c.shown)) << c.codepage << " " << got.shown;
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), c.bytes) << c.codepage;
  }
}

// The program's own memory for a mapped Big5 file: only the pages that hold a second spelling
// become its own copies, not the whole file (kilobytes of /proc/self/smaps' Anonymous).
TEST(ReadTest, SecondSpellingsCostOnlyTheirPages) {
  std::string bytes;
  for (int k = 0; k < 100000; ++k) bytes += "\xA4\x40\xA4\x41\r\n";  // 一乙
  bytes += "\xA2\xCC";                                               // 十, its second spelling
  const Codepage big5 = *codepageNamed("big5");
  TempDir dir;
  const Read got = read(dir.file("Tessivar.txt", bytes), big5);
  const std::optional<Texts>& texts = got.texts;
  ASSERT_TRUE(texts.has_value());
  EXPECT_TRUE(texts->all().ends_with("\xA4\x51"));

  // Summed over every region of the mapping, however the change of rights split it.
  const auto start = reinterpret_cast<std::uintptr_t>(texts->all().data());
  const std::uintptr_t end = start + texts->all().size();
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false, seen = false;
  long anonymous = 0;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(' ') < 30) {
      inside = from < end && start < to;
      seen = seen || inside;
    } else if (inside && line.starts_with("Anonymous:")) {
      anonymous += std::stol(line.substr(10));
    }
  }
  ASSERT_TRUE(seen) << "no mapping holds the text";
  // The page that holds 十 is the program's own; no other is.
  EXPECT_GT(anonymous, 0) << "kB: the rewritten page is not in the mapping looked at";
  EXPECT_LE(anonymous, 8) << "kB of the file copied into private memory";
}

// Lines found in the text, in both directions, across every sort of break.
TEST(ReadTest, LinesFoundByTheirBreaks) {
  const Texts texts = testing::textsOf("【甲】\n\n第二\r\n\r乙【\r尽尽");
  std::vector<std::string> forward;
  Line line = lineFrom(texts, 0);
  for (;; line = lineFrom(texts, line.next)) {
    forward.emplace_back(texts.all().substr(line.start, line.end - line.start));
    if (line.next == texts.all().size()) break;
  }
  const std::vector<std::string> lines = {gbk("【甲】"), "",         gbk("第二"), "",
                                          gbk("乙【"),   gbk("尽尽")};
  EXPECT_EQ(forward, lines);
  std::vector<std::string> backward = {forward.back()};
  for (; line.start > 0;) {
    line = lineBefore(texts, line);
    backward.insert(backward.begin(),
                    std::string(texts.all().substr(line.start, line.end - line.start)));
    EXPECT_EQ(lineAt(texts, line.start).next, line.next);
  }
  EXPECT_EQ(backward, lines);
}

}  // namespace
}  // namespace tessivar
