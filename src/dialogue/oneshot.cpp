#include "dialogue/oneshot.h"

#include "dialogue/blocks.h"
#include "search/find.h"

namespace tessivar {

Looked oneShot(const Texts& texts, Console& console, const std::vector<std::string>& entries,
               const Search& search, bool poems, bool count) {
  const Rarity rarity = rarityOf(texts.all());
  bool found = false;
  for (const std::string& entry : entries) {
    Tally tally;
    if (!count) write(console, kEntryRule);
    if (!texts.empty()) {
      Source hits = sourceFor(texts, rarity, entry, search);
      if (count) {
        tally = tessivar::count(texts, hits, poems);
      } else {
        const Shown shown = writeBlocks(texts, hits, console, poems, nullptr);
        if (shown.outcome == Outcome::kShrunk) return Looked::kShrunk;
        tally = shown.tally;
      }
    }
    // Counting reads the whole text, which may have shrunk meanwhile.
    if (shrunk(texts.file)) return Looked::kShrunk;
    found = found || tally.hits != 0;
    if (count)
      write(console, std::to_string(poems ? tally.poems : tally.hits) + "\n");
    else if (poems)
      writeTally(console, tally, entry, search);
  }
  return found ? Looked::kSome : Looked::kNone;
}

}  // namespace tessivar
