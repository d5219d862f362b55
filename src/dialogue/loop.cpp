/*
 * Runs the reader's queries in turn: asks() classifies each entry, and only one that asks for hits
 * gets a Source, which writeBlocks() draws on and whose outcome decides between another prompt and
 * returning.
 */
#include "dialogue/loop.h"

#include <optional>
#include <string>

#include "anthology/name.h"
#include "dialogue/blocks.h"
#include "dialogue/lacking.h"
#include "search/find.h"

namespace tessivar {
namespace {

constexpr std::string_view kMore = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> ";

}  // namespace

bool loop(const Texts& texts, Console& console, const Showing& showing) {
  const Search& search = showing.search;
  const std::string prompt = "\n【" + std::string(TxtName) + "】请输入诗名或者部分诗句：\n\n>>> ";
  // Worked out once from the whole text, since the source of each query takes it.
  const Rarity rarity = rarityOf(texts.all());
  const auto more = [&console] {
    const std::optional<std::string> answer = ask(console, kMore);
    if (!answer) return Answer::kEnd;
    // Only a bare Enter goes on; a single space is already text and stops.
    return answer->empty() ? Answer::kGoOn : Answer::kStop;
  };
  for (;;) {
    const std::optional<std::string> entry = ask(console, prompt, /*remember=*/true);
    if (!entry) return true;
    write(console, kEntryRule);
    const Asks asked = asks(*entry, search);
    if (asked == Asks::kNothing) continue;
    if (lacks(asked)) {
      write(console, lacking(*entry) + "\n");
      continue;
    }
    const Show show = showOf(showing, asked);
    Source hits = sourceFor(texts, rarity, *entry, search);
    const Shown shown = writeBlocks(texts, search.poems, hits, console, show, more);
    switch (shown.outcome) {
      case Outcome::kAll:
        writeTally(console, show, shown.tally, *entry, search);
        break;
      case Outcome::kStopped:
        break;
      case Outcome::kEnded:
        // The dialogue ends here either way, but true would hide that the file shrank meanwhile.
        return !shrunk(texts.file);
      case Outcome::kShrunk:
        return false;
    }
  }
}

}  // namespace tessivar
