// An entry read as a query, under the reader options: words, NOT words and fields.
#pragma once

#include <string>
#include <vector>

namespace tessivar {

// Which part of a poem a term is looked for in.
enum class Field {
  kAny,     // any line of the poem, its title line included
  kAuthor,  // the author part of its title line (titleParts()), as a loose substring
  kTitle,   // the title part of its title line, as a loose substring
};

// One term of a query: its text (UTF-8, not empty), where it is looked for, and whether a poem
// that holds it is left out (a NOT term).
struct Term {
  std::string text;
  Field field = Field::kAny;
  bool negated = false;

  bool operator==(const Term&) const = default;
};

struct Query {
  std::vector<Term> terms;  // in the entry's order
};

// `entry` (UTF-8) read as a query. Words are separated by ASCII spaces, tabs and U+3000; empty
// words are dropped. A word that begins with - or － and has more after it is a NOT term (a lone
// - or － is an ordinary word). 作者: and 题: (or with ：) begin a field, author or title, of
// the rest of the word, or of the next word when nothing follows them (`作者: 李白`); one at the
// end is dropped. Plain words (no field, no NOT) of Latin letters (with tone marks or digits,
// apostrophes, full-width too) go on the term before them when that is letters too, joined with
// spaces, so that pinyin typed apart is one term: `li bai 明月` is li bai and 明月, `作者:li bai`
// the author li bai, `jìng yè sī` and `jing4 ye4 si1` one word each.
Query parseQuery(const std::string& entry);

}  // namespace tessivar
