// Poem-level search: the poems that hold every word of a query, match its fields and hold none
// of its NOT terms.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anthology/poem_index.h"
#include "anthology/texts.h"
#include "search/find.h"
#include "search/matcher.h"
#include "search/query.h"

namespace tessivar {

// Makes the matcher of one word (UTF-8, not empty) in the mode asked for, walking the lines as
// `walk` says: Walk::kNone for a word that is only asked for marks().
using WordMatcher = std::function<std::unique_ptr<Matcher>(const std::string& word, Walk walk)>;

// The hits of `terms` (parseQuery(), each with text that asks something) poem by poem, the
// poems of `poems` (those without a title too: the lines before a section's first title line, or
// the file's). A poem qualifies when each term not negated is in it: a word (Field::kAny) in any of
// its lines, title line included, by the matcher that `inMode` makes of it; a field in its part of
// the poem's title line (titleParts()), as a loose substring whatever the mode (so never in a poem
// without a title); and when no NOT term is in it so. `fuzzy` says that `inMode` makes fuzzy
// matchers. next() yields, in file order, each line of a qualifying poem that holds a word or a
// field's match, with cost 0 and its marks as spans; marks(line) is the union of every word's marks
// in `line` and, in a title line, of every field's marks inside its part, left to right and not
// overlapping; within() measures nothing (its hits are never ranked by a title). With no term
// that is not negated, no line is a hit.
//
// The words are looked for poem by poem: the term that seems rarest in the text (by `rarity`)
// is looked for in the whole text, and the others only in the poems that hold it, by matchers
// that walk no lines (Walk::kNone). `texts` and
// `poems` must outlive the result; `rarity` is read only while it is made. Given `stop` (which
// must outlive it too), no more hits come soon after it is set (Search::stop, source.h): `inMode`
// should give it to the words' matchers as well.
std::unique_ptr<Matcher> poemMatcher(const Texts& texts, const Rarity& rarity,
                                     const PoemIndex& poems, const std::vector<Term>& terms,
                                     const WordMatcher& inMode, bool fuzzy,
                                     const std::atomic<bool>* stop = nullptr);

}  // namespace tessivar
