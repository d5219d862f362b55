#include "platform/history_posix.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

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
  ASSERT_EQ(appendHistory(path, "明月", kHistoryKept), Appended::kDone);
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
      ASSERT_EQ(appendHistory(path, entry, c.most), Appended::kDone) << c.name;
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
  EXPECT_EQ(appendHistory(folder, "明月", kHistoryKept), Appended::kFailed);
  // A file where a folder should be: there is no history yet, and there can be none.
  const std::string under = dir.file("state", "x") + "/tessivar/history";
  EXPECT_EQ(readHistory(under, kHistoryKept), std::vector<std::string>{});
  EXPECT_FALSE(readyHistory(under));
  EXPECT_EQ(appendHistory(under, "明月", kHistoryKept), Appended::kFailed);
  // A FIFO is not waited on.
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readHistory(fifo, kHistoryKept));
  EXPECT_FALSE(readyHistory(fifo));
  EXPECT_EQ(appendHistory(fifo, "明月", kHistoryKept), Appended::kFailed);
}

TEST(HistoryTest, ALinkStaysALink) {
  TempDir dir;
  const std::string real = dir.file("real", "1\n2\n");
  const std::string link = dir.path + "/history";
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(appendHistory(link, "3", 2), Appended::kDone);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contents(real), "2\n3\n");
}

// A folder that takes no new file, holding a history the user may write (root may write in any
// folder: the appends are made as nobody): the entries are appended, and the file holds more than
// it is to keep, which appendHistory() says, so that the reader can be told.
TEST(HistoryTest, AFolderThatTakesNoFileLeavesTheFileUncut) {
  TempDir dir;
  const std::string folder = dir.path + "/tessivar";
  std::filesystem::create_directory(folder);
  std::string full;
  for (std::size_t k = 0; k < kHistoryKept; ++k) full += "旧" + std::to_string(k) + "\n";
  const std::string path = dir.file("tessivar/history", full);
  ::chmod(path.c_str(), 0600);
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0) {
    ::chmod(dir.path.c_str(), 0755);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  }
  ::chmod(folder.c_str(), 0500);
  const auto run = [&path] {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      std::_Exit(9);
    for (const char* entry : {"新", "又"})
      if (appendHistory(path, entry, kHistoryKept) != Appended::kUncut) std::_Exit(1);
    std::_Exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(contents(path), full + "新\n又\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

// Another run that holds the lock and doesn't let go (stopped by kill -STOP while it appends,
// say): the entry is appended without the lock once the wait has run out, and appendHistory()
// says so; the file is cut back by the first append that gets the lock again.
TEST(HistoryTest, ALockHeldByAnotherRunIsWaitedForAWhileOnly) {
  TempDir dir;
  const std::string path = dir.file("history", "1\n2\n3\n");
  // A descriptor of its own, as another run's: flock() locks an open file, not a process.
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::future<Appended> appended =
      std::async(std::launch::async, [&path] { return appendHistory(path, "4", 3); });
  // Far beyond the wait: an append that waits on without end is let go, so that the test ends.
  const bool done = appended.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  EXPECT_TRUE(done) << "still waiting for the lock";
  if (!done) ::flock(other, LOCK_UN);
  EXPECT_EQ(appended.get(), Appended::kUnlocked);
  EXPECT_EQ(appendHistory(path, "5", 3, std::chrono::milliseconds(0)), Appended::kUnlocked);
  EXPECT_EQ(contents(path), "1\n2\n3\n4\n5\n");
  ::close(other);
  EXPECT_EQ(appendHistory(path, "6", 3), Appended::kDone);
  EXPECT_EQ(contents(path), "4\n5\n6\n");
}

TEST(HistoryTest, RunsAtOnceLoseNoEntry) {
  // Two runs at once (each with descriptors of its own), on a full history: every append is
  // followed by a cut, which must not drop the other's appends.
  TempDir dir;
  std::string full;
  for (std::size_t k = 0; k < kHistoryKept; ++k) full += "旧" + std::to_string(k) + "\n";
  const std::string path = dir.file("history", full);
  constexpr int kEach = 200;
  std::vector<std::thread> runs;
  for (const char* run : {"one ", "two "})
    runs.emplace_back([&path, run] {
      for (int k = 0; k < kEach; ++k) appendHistory(path, run + std::to_string(k), kHistoryKept);
    });
  for (std::thread& run : runs) run.join();
  const std::vector<std::string> read = *readHistory(path, kHistoryKept + 1);
  EXPECT_EQ(read.size(), kHistoryKept);
  // Each run's entries, in its order, and none lost.
  for (const std::string run : {"one ", "two "}) {
    std::string theirs, lost;
    for (const std::string& entry : read)
      if (entry.rfind(run, 0) == 0) theirs += entry + ",";
    std::size_t at = 0;
    for (int k = 0; k < kEach; ++k) {
      const std::string entry = run + std::to_string(k) + ",";
      if (theirs.compare(at, entry.size(), entry) == 0)
        at += entry.size();
      else
        lost += entry;
    }
    EXPECT_EQ(lost, "") << "of " << kEach << " entries of one run";
  }
}

}  // namespace
}  // namespace tessivar
