#include "anthology/read.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace tessivar {
namespace {

using testing::gbk;
using testing::Script;
using testing::scripted;
using testing::TempDir;

const std::string kRule = std::string(48, '=') + "\n";

struct Loaded {
  std::vector<std::string> lines;
  std::vector<std::uint32_t> headings;
  std::string shown;
};

Loaded load(const std::string& path) {
  Script script;
  Console console = scripted(script);
  const Texts texts = read(path, console);
  flush(console);
  Loaded loaded;
  for (std::size_t i = 0; i < texts.size(); ++i) loaded.lines.emplace_back(texts.line(i));
  loaded.headings = texts.headings;
  loaded.shown = script.shown;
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
  std::vector<std::uint32_t> headings;
  std::string shown;
};

TEST(ReadTest, SplitsLinesAndWritesThePreamble) {
  const Case cases[] = {
      {"LF",
       gbk("序\n第一卷\n【静夜思】李白\n"),
       {"序\n", "第一卷\n", "【静夜思】李白\n"},
       {1},
       "序\n" + kRule},
      {"CR LF",
       gbk("序\r\n第一卷\r\n床前明月光\r\n"),
       {"序\n", "第一卷\n", "床前明月光\n"},
       {1},
       "序\n" + kRule},
      {"lone CR and mixed",
       gbk("甲\r乙\r\n丙\n\r丁"),
       {"甲\n", "乙\n", "丙\n", "\n", "丁"},
       {},
       "甲\n乙\n丙\n\n丁" + kRule},
      {"blank lines are lines", gbk("\r\n\r\n第\r\n"), {"\n", "\n", "第\n"}, {2}, "\n\n" + kRule},
      {"no final break, no heading", gbk("序\n无题"), {"序\n", "无题"}, {}, "序\n无题" + kRule},
      {"empty file", "", {}, {}, kRule},
      {"first line is a heading", gbk("第一卷\n【题】\n"), {"第一卷\n", "【题】\n"}, {0}, kRule},
      {"heading mark not first",
       gbk(" 第一卷\n甲第\n第"),
       {" 第一卷\n", "甲第\n", "第"},
       {2},
       " 第一卷\n甲第\n" + kRule},
      {"NUL bytes are text",
       std::string("a\0b\n\0\n", 6),
       {std::string("a\0b\n", 4), std::string("\0\n", 2)},
       {},
       std::string("a\0b\n\0\n", 6) + kRule},
      {"euro sign of code page 936", "\x80\n", {"€\n"}, {}, "€\n" + kRule},
  };
  for (const Case& c : cases) {
    const Loaded got = loadBytes(c.bytes);
    EXPECT_EQ(got.lines, c.lines) << c.name;
    EXPECT_EQ(got.headings, c.headings) << c.name;
    EXPECT_EQ(got.shown, c.shown) << c.name;
  }
}

TEST(ReadTest, FailuresWriteOnlyTheMessage) {
  const std::pair<const char*, std::string> cases[] = {
      {"invalid single byte at the very end", gbk("第一卷\n序\n") + "\xFF"},
      {"lead byte cut off by the end", gbk("序\n") + "\xB5"},
      {"lead byte before a line break", "\xB5\n"},
      {"invalid trail byte in the middle", "a\n\x81\x7F\nb\n"},
  };
  for (const auto& [name, bytes] : cases) {
    TempDir dir;
    const std::string path = dir.file("Tessivar.txt", bytes);
    const Loaded got = load(path);
    EXPECT_TRUE(got.lines.empty()) << name;
    EXPECT_EQ(got.shown, "文件错误，没有找到" + path + ",或者编码/内容有误！\n") << name;
  }

  TempDir dir;
  EXPECT_EQ(load(dir.path + "/Tessivar.txt").shown,
            "文件错误，没有找到" + dir.path + "/Tessivar.txt,或者编码/内容有误！\n")
      << "missing file";
  EXPECT_EQ(load(dir.path).shown, "文件错误，没有找到" + dir.path + ",或者编码/内容有误！\n")
      << "directory";
}

// Files are read in pieces of 1 MiB; a CR LF pair or a character may straddle two pieces.
TEST(ReadTest, PieceBoundaries) {
  const std::size_t piece = 1 << 20;
  const std::string filler(piece - 1, 'a');

  Loaded got = loadBytes(filler + "\r\n" + gbk("第"));
  ASSERT_EQ(got.lines.size(), 2u);
  EXPECT_EQ(got.lines[0], filler + "\n");
  EXPECT_EQ(got.lines[1], "第");

  got = loadBytes(filler + gbk("第一\n"));
  ASSERT_EQ(got.lines.size(), 1u);
  EXPECT_EQ(got.lines[0], filler + "第一\n");

  got = loadBytes(filler + "\xB5");
  EXPECT_TRUE(got.lines.empty());
}

}  // namespace
}  // namespace tessivar
