#include "search/loop.h"

#include <algorithm>
#include <string>

#include "anthology/read.h"
#include "search/excerpt.h"
#include "search/find.h"

namespace tessivar {
namespace {

constexpr std::string_view kEntryRule = "************************************************";
constexpr std::string_view kHitRule = "********************************";
constexpr std::string_view kMore = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> ";

void writeLine(Console& console, std::string_view text) {
  write(console, text);
  write(console, "\n");
}

// The section heading at or above line i, or "" before the first one.
std::string_view heading(const Texts& texts, std::size_t i) {
  const auto after = std::upper_bound(texts.headings.begin(), texts.headings.end(), i);
  if (after == texts.headings.begin()) return {};
  return texts.line(*(after - 1));
}

// Writes the hit blocks for `entry`. False when input ended at the continue question.
bool scan(const Texts& texts, const std::string& entry, Console& console) {
  const std::string_view all = texts.all();
  const Needle needle = prepare(entry);
  std::size_t count = 0;
  for (std::size_t at = find(all, needle, 0); at != std::string_view::npos;) {
    // The entry holds no LF, so the hit lies inside one line.
    const auto next = std::upper_bound(texts.starts.begin(), texts.starts.end(), at);
    const std::size_t i = static_cast<std::size_t>(next - texts.starts.begin()) - 1;
    if (count != 0 && count % 2 == 0) {
      const std::optional<std::string> query = ask(console, kMore);
      if (!query) return false;
      if (!query->empty()) return true;
      writeLine(console, kHitRule);
    }
    writeLine(console, heading(texts, i));
    const Excerpt shown = excerpt(texts, i);
    for (std::size_t k = shown.first; k <= shown.last; ++k) writeLine(console, texts.line(k));
    writeLine(console, kHitRule);
    ++count;
    at = find(all, needle, texts.starts[i + 1]);
  }
  return true;
}

}  // namespace

void loop(const Texts& texts, Console& console) {
  const std::string prompt = "\n【" + std::string(TxtName) + "】请输入诗名或者部分诗句：\n\n>>> ";
  for (;;) {
    const std::optional<std::string> entry = ask(console, prompt, /*remember=*/true);
    if (!entry) return;
    writeLine(console, kEntryRule);
    if (!entry->empty() && !scan(texts, *entry, console)) return;
  }
}

}  // namespace tessivar
