// What is written for a query that asks for no hits though it holds words.
#pragma once

#include <string>

#include "search/source.h"

namespace tessivar {

// Whether an entry that asks `asked` holds words but asks for nothing to be looked for
// (kNoWord, kNoValue), which lacking() then tells.
constexpr bool lacks(Asks asked) { return asked == Asks::kNoWord || asked == Asks::kNoValue; }

// What `entry` (UTF-8) lacks under the reader options when it asks for nothing to be looked
// for (lacks()), in one or two sentences without a line break: the dialogue writes them as a
// line after the entry rule, the reader as its list's note. Where the words were read otherwise
// than they may have been meant, how to write them. kNoWord: 至少要有一个要找的词（不带“-”的词）。,
// told too when a NOT term took the pinyin after it. kNoValue: what the field needs, and for a
// NOT term after it, the two ways to write what was meant.
std::string lacking(const std::string& entry);

}  // namespace tessivar
