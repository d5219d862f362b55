#include "dialogue/oneshot.h"

#include "dialogue/blocks.h"
#include "dialogue/lacking.h"
#include "search/find.h"
#include "text/visible.h"

namespace tessivar {

Looked oneShot(const Texts& texts, Console& console, const std::vector<std::string>& entries,
               const Showing& showing, bool counted) {
  const Rarity rarity = rarityOf(texts.all());
  bool found = false;
  for (const std::string& entry : entries) {
    Tally tally;
    if (!counted) write(console, kEntryRule);
    const Asks asked = asks(entry, showing.search);
    const bool looked = asked == Asks::kLines || asked == Asks::kPoems;
    const Show show = showOf(showing, asked);
    if (lacks(asked) && !counted) write(console, lacking(entry) + "\n");
    if (looked && !texts.empty()) {
      Source hits = sourceFor(texts, rarity, entry, showing.search);
      if (counted) {
        tally = count(showing.search.poems, hits, show);
      } else {
        const Shown shown = writeBlocks(texts, showing.search.poems, hits, console, show, nullptr);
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
                         std::to_string(show == Show::kExcerpts ? tally.hits : tally.poems) + "\n");
    else if (looked)
      writeTally(console, show, tally, entry, showing.search);
  }
  return found ? Looked::kSome : Looked::kNone;
}

}  // namespace tessivar
