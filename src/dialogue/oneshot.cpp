#include "dialogue/oneshot.h"

#include "dialogue/blocks.h"
#include "search/find.h"
#include "text/visible.h"

namespace tessivar {

Looked oneShot(const Texts& texts, Console& console, const std::vector<std::string>& entries,
               const Showing& showing, bool counted) {
  const Rarity rarity = rarityOf(texts.all());
  const bool poems = showing.poems;
  bool found = false;
  for (const std::string& entry : entries) {
    Tally tally;
    if (!counted) write(console, kEntryRule);
    if (!texts.empty() && !asksNothing(entry, showing.search)) {
      Source hits = sourceFor(texts, rarity, entry, showing.search);
      if (counted) {
        tally = count(texts, hits, poems);
      } else {
        const Shown shown = writeBlocks(texts, hits, console, poems, nullptr);
        if (shown.outcome == Outcome::kShrunk) return Looked::kShrunk;
        tally = shown.tally;
      }
    }
    // Counting reads the whole text, which may have shrunk meanwhile.
    if (shrunk(texts.file)) return Looked::kShrunk;
    // Output that can't be written ends the queries: the caller tells of it.
    if (console.broken) return Looked::kNone;
    found = found || tally.hits != 0;
    // Several counts are labelled with their entries, as grep labels counts with their files;
    // the count follows the line's last "：", whatever the entry holds.
    if (counted)
      write(console, (entries.size() > 1 ? visible(entry) + "：" : std::string()) +
                         std::to_string(poems ? tally.poems : tally.hits) + "\n");
    else if (poems && !asksNothing(entry, showing.search))
      writeTally(console, tally, entry, showing.search);
  }
  return found ? Looked::kSome : Looked::kNone;
}

}  // namespace tessivar
