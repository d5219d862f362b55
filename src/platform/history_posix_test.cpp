#include "platform/history_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture.h"

namespace tessivar {
namespace {

using testing::TempDir;

unsigned modeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string contents(const std::string& path) {
  std::ostringstream out;
  out << std::ifstream(path, std::ios::binary).rdbuf();
  return out.str();
}

TEST(HistoryTest, MadeWithItsFoldersForTheUserAlone) {
  TempDir dir;
  const std::string path = dir.path + "/state/deeper/tessivar/history";
  ASSERT_EQ(readHistory(path, kHistoryKept), std::vector<std::string>{});
  ASSERT_TRUE(readyHistory(path));
  for (const char* folder : {"/state", "/state/deeper", "/state/deeper/tessivar"})
    EXPECT_EQ(modeOf(dir.path + folder), 0700u) << folder;
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(contents(path), "");
  // Ready again: what it holds stays.
  ASSERT_TRUE(appendHistory(path, "明月", kHistoryKept));
  ASSERT_TRUE(readyHistory(path));
  EXPECT_EQ(contents(path), "明月\n");
}

TEST(HistoryTest, EntriesAppendedAndReadBack) {
  struct Case {
    const char* name;
    std::string before;  // the file's bytes before the entries are appended; empty: no file
    std::vector<std::string> appended;
    std::size_t most;
    std::string after;
    std::vector<std::string> read;
    unsigned mode;  // the file's, when made; 0: as it was (0644), cut back or not
  };
  std::string many, lastOfMany;
  std::vector<std::string> lastRead;
  for (int k = 1; k <= 1200; ++k) {
    const std::string entry = "第" + std::to_string(k) + "条";
    many += entry + "\n";
    if (k <= 201) continue;
    lastOfMany += entry + "\n";
    lastRead.push_back(entry);
  }
  lastRead.push_back("新");
  const Case cases[] = {
      {"in order, blanks inside kept, in any character set",
       "",
       {"床前 明月", "\xB4\xB2"},
       5,
       "床前 明月\n\xB4\xB2\n",
       {"床前 明月", "\xB4\xB2"},
       0600},
      {"a last line without its break stays a line",
       "早\n\n晚",
       {"夜"},
       5,
       "早\n\n晚\n夜\n",
       {"早", "晚", "夜"},
       0},
      {"cut back to the last ones kept",
       "1\n2\n3\n",
       {"4", "5"},
       3,
       "3\n4\n5\n",
       {"3", "4", "5"},
       0},
      {"a file of 1,200 entries keeps its last 1,000",
       many,
       {"新"},
       kHistoryKept,
       lastOfMany + "新\n",
       lastRead,
       0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path =
        c.before.empty() ? dir.path + "/history" : dir.file("history", c.before);
    ::chmod(path.c_str(), 0644);
    for (const std::string& entry : c.appended)
      ASSERT_TRUE(appendHistory(path, entry, c.most)) << c.name;
    EXPECT_EQ(contents(path), c.after) << c.name;
    EXPECT_EQ(modeOf(path), c.mode == 0 ? 0644u : c.mode) << c.name;
    EXPECT_EQ(readHistory(path, c.most), c.read) << c.name;
    // No file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              1)
        << c.name;
  }
}

TEST(HistoryTest, ReadsTheLastEntriesOnly) {
  TempDir dir;
  const std::string path = dir.file("history", "a\nb\n\nc\nd\n");
  EXPECT_EQ(readHistory(path, 2), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(readHistory(path, 9), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(HistoryTest, NoFileInItsPlace) {
  TempDir dir;
  // A folder where the file should be: it can be neither read nor written.
  const std::string folder = dir.path + "/history";
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(readHistory(folder, kHistoryKept));
  EXPECT_FALSE(readyHistory(folder));
  EXPECT_FALSE(appendHistory(folder, "明月", kHistoryKept));
  // A file where a folder should be: there is no history yet, and there can be none.
  const std::string under = dir.file("state", "x") + "/tessivar/history";
  EXPECT_EQ(readHistory(under, kHistoryKept), std::vector<std::string>{});
  EXPECT_FALSE(readyHistory(under));
  EXPECT_FALSE(appendHistory(under, "明月", kHistoryKept));
  // A FIFO is not waited on.
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readHistory(fifo, kHistoryKept));
  EXPECT_FALSE(readyHistory(fifo));
  EXPECT_FALSE(appendHistory(fifo, "明月", kHistoryKept));
}

TEST(HistoryTest, ALinkStaysALink) {
  TempDir dir;
  const std::string real = dir.file("real", "1\n2\n");
  const std::string link = dir.path + "/history";
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(appendHistory(link, "3", 2));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contents(real), "2\n3\n");
}

}  // namespace
}  // namespace tessivar
