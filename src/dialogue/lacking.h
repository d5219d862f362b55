// What is written for a query that asks for no hits though it holds words.
#pragma once

#include <string>

namespace tessivar {

// The line written (with its line break), after the entry rule, for `entry` (UTF-8) under the
// reader options when it asks for nothing to be looked for (asks(): kNoWord or kNoValue): what
// it lacks, and, where the words were read otherwise than they may have been meant, how to
// write them. kNoWord: kNeedsWord, told too when a NOT term took the pinyin after it. kNoValue:
// what the field needs, and for a NOT term after it, the two ways to write what was meant.
std::string lacking(const std::string& entry);

}  // namespace tessivar
