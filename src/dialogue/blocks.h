// Hit blocks: how the hits of one entry are written, each inside its poem under its section
// heading, and counted.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "anthology/poem_index.h"
#include "anthology/texts.h"
#include "platform/console.h"
#include "search/source.h"

namespace tessivar {

// The rule written once an entry is typed, before its blocks, as a line.
inline constexpr std::string_view kEntryRule = "************************************************\n";

// How the hits of an entry are looked for and shown. Under the reader options (-l, -Z, -p, -t)
// search.poems is the anthology read as poems, and the headings are its own (the stricter rule).
struct Showing {
  Search search;
  bool wholePoems = false;  // -p: each poem that holds a hit once, whole, then the tally
  bool titles = false;      // a line for each titled poem that holds a hit (writeTitles())
};

// How the hits of one entry are shown.
enum class Show {
  kExcerpts,  // a block for each hit line: its excerpt
  kPoems,     // a block for each poem that holds a hit: the whole poem, then the tally
  kTitles,    // a line for each titled poem that holds a hit (writeTitles())
};

// How `showing` shows the hits of an entry that asks for `asked` (kLines or kPoems): titles
// with -t, else whole poems with -p or for an entry that asks for poems, else excerpts.
Show showOf(const Showing& showing, Asks asked);

// What the reader says when asked whether to go on.
enum class Answer { kGoOn, kStop, kEnd };

// How many hit lines were found, and in how many poems (counted only when poems are shown).
struct Tally {
  std::size_t hits = 0;
  std::size_t poems = 0;
};

enum class Outcome {
  kAll,      // every hit was shown
  kStopped,  // the reader asked for no more
  kEnded,    // the input ended at the question, or the console failed
  kShrunk,   // the anthology's file shrank: nothing more of it is shown
};

struct Shown {
  Outcome outcome;
  Tally tally;  // of the hits shown
};

// Writes a block for each hit that `hits` yields, or with kPoems for each poem that holds one:
// the section heading at or above its first line (an empty line before the first heading), its
// lines (an excerpt() of the hit's poem, or the whole poem once, when the first of its hits
// comes), each stored line with its break as an empty line under it, and the hit rule. Under the
// reader options (`poems` given) the headings, the poems and their bounds are those of `poems`:
// an excerpt stays inside the hit's poem, and a block that starts with its heading shows it once;
// otherwise the headings are texts.headings and an excerpt is excerpt()'s. kPoems and kTitles
// need `poems`. Where the console shows colours, what matches is set off in every line. After
// every even number of blocks, once a further one turns up, asks `more` (unless it is empty: then
// all are written); a block after the question starts with another hit rule. kTitles writes as
// writeTitles() does.
Shown writeBlocks(const Texts& texts, const PoemIndex* poems, Source& hits, Console& console,
                  Show show, const std::function<Answer()>& more);

// Writes a line for each titled poem of `poems` that holds a hit that `hits` yields, once, in the
// order of the hits: its title line as stored, each tab as a space, then a tab and the section
// heading at or above it, its tabs as spaces too (nothing after the tab when there is none).
// After every twenty lines, once a further one turns up, asks `more` (unless it is empty). The
// tally counts the hits in titled poems and the poems listed.
Shown writeTitles(const Texts& texts, const PoemIndex& poems, Source& hits, Console& console,
                  const std::function<Answer()>& more);

// Counts what writeBlocks() would show, writing nothing.
Tally count(const PoemIndex* poems, Source& hits, Show show);

// Writes what comes after the blocks of `entry` (UTF-8), shown as `show` asks, once all are
// written: for kPoems "共找到 N 处，在 M 首诗中。"; for kPoems and kTitles, when nothing was found,
// "没有找到“ENTRY”。" and a hint naming the looser searches not asked for; for kExcerpts nothing.
void writeTally(Console& console, Show show, const Tally& tally, const std::string& entry,
                const Search& search);

}  // namespace tessivar
