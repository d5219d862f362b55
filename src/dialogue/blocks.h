// Hit blocks: how the hits of one entry are written, each inside its poem under its section
// heading, and counted.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "anthology/texts.h"
#include "platform/console.h"
#include "search/source.h"

namespace tessivar {

// The rule written once an entry is typed, before its blocks, as a line.
inline constexpr std::string_view kEntryRule = "************************************************\n";

// How the hits of an entry are looked for and shown.
struct Showing {
  Search search;
  bool poems = false;  // each poem that holds a hit once, whole, then the tally
};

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

// Writes a block for each hit that `hits` yields, or with `poems` for each poem that holds one:
// the section heading at or above its first line (an empty line before the first heading; with
// `poems`, none when the poem starts with the heading itself), its lines (an excerpt() of the
// hit's poem, or the whole poem() once, when the first of its hits comes), each stored line with
// its break as an empty line under it, and the hit rule. Where the console shows colours, what
// matches is set off in every line. After every even number of blocks, once a further one turns up,
// asks `more` (unless it is empty: then all are written); a block after the question starts with
// another hit rule.
Shown writeBlocks(const Texts& texts, Source& hits, Console& console, bool poems,
                  const std::function<Answer()>& more);

// Counts what writeBlocks() would show, writing nothing.
Tally count(const Texts& texts, Source& hits, bool poems);

// Writes what comes after the poems of `entry` (UTF-8): "共找到 N 处，在 M 首诗中。", or when
// nothing was found "没有找到“ENTRY”。" and a hint naming the looser searches not asked for.
void writeTally(Console& console, const Tally& tally, const std::string& entry,
                const Search& search);

}  // namespace tessivar
