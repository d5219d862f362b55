// An entry read as a query, under the reader options: words, NOT words and fields.
#pragma once

#include <optional>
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

// A field that takes no word, so that the query asks for nothing: nothing after it (`作者:` at
// the end, `作者:""`), or a word after it that is a NOT term or a field, which it does not take
// (`题: -静夜思`).
struct BareField {
  std::string typed;  // the field as typed, its minus too: `题:`, `-作者：` (no quotation marks)
  Field field = Field::kAuthor;
  std::string next;  // the word after it as typed, or empty when none follows it
  // When `next` is a NOT term of no field, the way to write what was meant: the NOT term as one
  // of the field (`-题:静夜思`); empty otherwise.
  std::string asNot;

  bool operator==(const BareField&) const = default;
};

struct Query {
  std::vector<Term> terms;  // in the entry's order
  // The first field that takes no word; the terms are then read as if it were not there.
  std::optional<BareField> bare;
  // The first NOT term that took words of letters after its first, as typed (`-du fu li bai`),
  // or empty: when no word is left to look for, the reader is told how to keep them apart.
  std::string notJoined;
};

// `entry` (UTF-8) read as a query. Words are separated by ASCII spaces, tabs and U+3000; empty
// words are dropped. A word that begins with - or － and has more after it is a NOT term (a lone
// - or － is an ordinary word). 作者: and 题: (or with ：) begin a field, author or title, of
// the rest of the word, or of the next word when nothing follows them (`作者: 李白`), unless that
// word is a NOT term or a field itself (BareField).
//
// After the minus and the field, or at a word's start, a quotation mark ", “ or ＂ opens a
// quotation when its closing mark (", ” and ＂) follows somewhere in the entry: the text between
// them, spaces and all, is the word's text, as typed (no minus or field is read in it; `""`
// is no word), and the word ends at the closing mark. A mark without its closing one, or inside
// a word, is a character like any other. 「」 are characters too: quoted speech in the poems of
// traditional editions is set in them, and a line pasted from one stays as it is.
//
// Plain words (no field, no NOT, not quoted) of Latin letters (with tone marks or digits,
// apostrophes, full-width too) go on the term before them when that is letters too and not
// quoted, joined with spaces, so that pinyin typed apart is one term: `li bai 明月` is li bai and
// 明月, `作者:li bai` the author li bai, `-du fu li bai` the NOT term du fu li bai,
// `-"du fu" li bai` the NOT term du fu and li bai, `jìng yè sī` and `jing4 ye4 si1` one word
// each.
Query parseQuery(const std::string& entry);

// The first field term of `query` whose text folds to nothing (`作者:"  "`, `题:，`, a lone
// quotation mark): fields are loose, so that it would ask for nothing; or nullptr.
const Term* emptyField(const Query& query);

}  // namespace tessivar
