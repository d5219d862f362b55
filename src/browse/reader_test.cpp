#include "browse/reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "anthology/poem_index.h"
#include "browse/layout.h"
#include "fixture.h"
#include "platform/console_ops.h"

namespace tessivar {
namespace {

// A terminal of 40 by 10 that keeps the rows drawn on it (as text, styles left out) and hands out
// its keys one at a time, each once the search has listed every poem, and each after a frame;
// or, as a `burst`, all at once, as a paste comes, whatever the screen shows.
class ScriptedTerminal final : public Terminal {
 public:
  explicit ScriptedTerminal(std::deque<Key> keys, bool burst = false)
      : keys_(std::move(keys)), burst_(burst) {}

  TerminalSize size() const override { return {40, 10}; }

  bool write(std::string_view utf8) override {
    for (const ConsoleOp& op : consoleOps(utf8, style_)) {
      if (op.kind == ConsoleOp::kMove) {
        // draw() writes a row whole from its start; the cursor's place in the entry is no row.
        row_ = op.row;
        if (op.column == 0) rows_[row_].clear();
      } else if (op.kind == ConsoleOp::kClear) {
        rows_.assign(rows_.size(), "");
      } else if (op.kind == ConsoleOp::kText) {
        rows_[row_] += op.text;
      }
    }
    return true;
  }

  Event next(int timeoutMs) override {
    std::unique_lock lock(mutex_);
    if (burst_ && !keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return {Event::kKey, key};
    }
    if (timeoutMs == 0) return {Event::kTimeout};
    const bool listed =
        rows_[0].find("共 1 首") != std::string::npos && rows_[0].find("首…") == std::string::npos;
    if (listed && !keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      if (keys_.empty()) last = rows_;
      return {Event::kKey, key};
    }
    if (!woken_.wait_for(lock, std::chrono::seconds(10), [this] { return wake_; })) {
      last = rows_;
      return {Event::kEnd};
    }
    wake_ = false;
    return {Event::kWake};
  }

  void wake() override {
    const std::lock_guard lock(mutex_);
    wake_ = true;
    woken_.notify_one();
  }

  void suspend(Stop) override {}

  std::vector<std::string> last;  // the rows shown when the last key was handed out

 private:
  std::deque<Key> keys_;
  bool burst_;
  std::vector<std::string> rows_ = std::vector<std::string>(10);
  int row_ = 0;
  ConsoleStyle style_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
};

std::size_t rowsWith(const std::vector<std::string>& rows, std::string_view text) {
  std::size_t n = 0;
  for (const std::string& row : rows) n += row.find(text) != std::string::npos;
  return n;
}

// The poem scrolled with the keys stays scrolled in the frames after: a frame once showed it
// from its top again whatever the keys did.
TEST(ReaderTest, PoemScrolledStaysScrolled) {
  std::string anthology = "序\n第一卷　长诗\n【长诗】某\n";
  for (int k = 1; k <= 20; ++k) anthology += "行" + std::to_string(100 + k) + "。\n";
  const Texts texts = testing::textsOf(anthology);
  const PoemIndex poems = *indexPoems(texts);
  ScriptedTerminal terminal({{Key::kTab}, {Key::kPageDown}, {Key::kEscape}});
  const Left left = browse(texts, poems, terminal, Browsing{});
  EXPECT_EQ(left.status, 1);
  const std::vector<std::string>& rows = terminal.last;
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rowsWith(rows, "【长诗】某"), 1u) << "the title in the list only, not in the poem";
  EXPECT_EQ(rowsWith(rows, "行101"), 0u);
  EXPECT_GT(rowsWith(rows, "行1"), 0u);
}

// The poem opens where the entry's first hit is, with three rows above it, when the hit is below
// the poem's first screenful (4 rows of the pane, in the stacked layout of 40 by 10), and at its
// top when it is on it.
TEST(ReaderTest, PoemOpensAtItsFirstHit) {
  std::string anthology = "序\n第一卷　长诗\n【长诗】某\n";
  for (int k = 1; k <= 20; ++k) anthology += "行" + std::to_string(100 + k) + "。\n";
  const Texts texts = testing::textsOf(anthology);
  const PoemIndex poems = *indexPoems(texts);
  const struct {
    std::u32string entry;
    const char* first;  // the poem's first row on the screen
    const char* last;
  } cases[] = {
      {U"行103", "【长诗】某", "行103"},
      {U"行104", "行101", "行104"},
      {U"行118", "行115", "行118"},
      {U"行120", "行117", "行120"},
  };
  for (const auto& c : cases) {
    std::deque<Key> keys;
    for (const char32_t ch : c.entry) keys.push_back({Key::kChar, ch});
    keys.push_back({Key::kEscape});
    ScriptedTerminal terminal(keys);
    EXPECT_EQ(browse(texts, poems, terminal, Browsing{}).status, 1);
    const std::vector<std::string>& rows = terminal.last;
    ASSERT_EQ(rows.size(), 10u);
    const Panes p = panes(terminal.size());
    // The list shows the title too.
    EXPECT_NE(rows[static_cast<std::size_t>(p.poemRow)].find(c.first), std::string::npos)
        << rows[static_cast<std::size_t>(p.poemRow)];
    EXPECT_NE(rows[static_cast<std::size_t>(p.poemRow + p.poemHeight - 1)].find(c.last),
              std::string::npos)
        << rows[static_cast<std::size_t>(p.poemRow + p.poemHeight - 1)];
  }
}

// Enter typed with an entry, before its list is known, chooses from that list, not from the one
// on the screen (every poem, the empty entry's); on an entry that finds nothing it does nothing.
TEST(ReaderTest, EnterInABurstChoosesFromTheEntrysList) {
  const Texts texts =
      testing::textsOf("第一卷\n【静夜思】李白\n床前明月光。\n【江雪】柳宗元\n独钓寒江雪。\n");
  const PoemIndex poems = *indexPoems(texts);
  struct Case {
    const char* name;
    std::deque<Key> keys;
    int status;
    std::optional<std::size_t> poem;
  };
  const Key enter{Key::kEnter}, escape{Key::kEscape};
  const std::vector<Case> cases = {
      {"江雪 and Enter", {{Key::kChar, U'江'}, {Key::kChar, U'雪'}, enter}, 0, 2},
      {"Enter alone: the first poem", {enter}, 0, 1},
      {"nothing found: Enter does nothing", {{Key::kChar, U'无'}, enter, escape}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal(c.keys, true);
    const Left left = browse(texts, poems, terminal, Browsing{});
    EXPECT_EQ(left.status, c.status) << c.name;
    EXPECT_EQ(left.poem, c.poem) << c.name;
  }
}

}  // namespace
}  // namespace tessivar
