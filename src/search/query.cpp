#include "search/query.h"

#include <array>
#include <string_view>
#include <utility>

#include "fold/fold.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";
constexpr std::array<std::string_view, 2> kMinus = {"-", "\uFF0D"};
constexpr std::array<std::pair<std::string_view, Field>, 4> kFields = {{
    {"作者:", Field::kAuthor},
    {"作者：", Field::kAuthor},
    {"题:", Field::kTitle},
    {"题：", Field::kTitle},
}};
// Each opening quotation mark and the mark that closes it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kQuotes = {{
    {"\"", "\""},
    {"\u201C", "\u201D"},
    {"\uFF02", "\uFF02"},
}};

// The width of the separator at `at` in `entry`, or 0 when none is there (or at the end).
std::size_t separatorAt(std::string_view entry, std::size_t at) {
  if (at >= entry.size()) return 0;
  if (entry[at] == ' ' || entry[at] == '\t') return 1;
  return entry.substr(at).starts_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

// One word of the entry as typed: its markers read, its quotation marks taken off.
struct Word {
  std::string_view typed;  // all of it, markers and quotation marks included
  std::string_view minus;  // the minus of a NOT term, or empty
  std::string_view field;  // the field's marker, 作者: or 题: with either colon, or empty
  Field kind = Field::kAny;
  std::string_view text;  // what follows its markers, inside the quotation marks when quoted
  bool quoted = false;
};

// The word of `entry` that starts at `at` (no separator); `at` moves past it.
Word wordAt(std::string_view entry, std::size_t& at) {
  Word word;
  const std::size_t start = at;
  for (const std::string_view minus : kMinus) {
    // A lone minus is an ordinary word.
    const std::size_t after = at + minus.size();
    if (entry.substr(at).starts_with(minus) && after < entry.size() &&
        separatorAt(entry, after) == 0) {
      word.minus = minus;
      at = after;
      break;
    }
  }
  for (const auto& [marker, field] : kFields)
    if (entry.substr(at).starts_with(marker)) {
      word.field = marker;
      word.kind = field;
      at += marker.size();
      break;
    }
  for (const auto& [open, close] : kQuotes) {
    if (!entry.substr(at).starts_with(open)) continue;
    const std::size_t end = entry.find(close, at + open.size());
    if (end == entry.npos) break;
    word.text = entry.substr(at + open.size(), end - at - open.size());
    word.quoted = true;
    at = end + close.size();
    word.typed = entry.substr(start, at - start);
    return word;
  }
  const std::size_t from = at;
  while (at < entry.size() && separatorAt(entry, at) == 0) ++at;
  word.text = entry.substr(from, at - from);
  word.typed = entry.substr(start, at - start);
  return word;
}

// The words of `entry`, in order.
std::vector<Word> wordsOf(std::string_view entry) {
  std::vector<Word> words;
  for (std::size_t at = 0; at < entry.size();) {
    if (const std::size_t width = separatorAt(entry, at)) {
      at += width;
      continue;
    }
    words.push_back(wordAt(entry, at));
  }
  return words;
}

// Whether `c` may stand in pinyin typed in letters: a Latin letter (ASCII, full-width, or with a
// tone mark, precomposed or combining), a tone digit, an apostrophe, or the colon of u:.
bool pinyinCharacter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
         c == U'\'' || c == U':' || (c >= U'ａ' && c <= U'ｚ') || (c >= U'Ａ' && c <= U'Ｚ') ||
         (c >= U'０' && c <= U'９') || (c >= 0xC0 && c <= 0x2AF && c != 0xD7 && c != 0xF7) ||
         (c >= 0x300 && c <= 0x36F);
}

// Whether `word` is Latin letters, as pinyin is typed: nothing but pinyinCharacter()s, a letter
// among them.
bool lettersOnly(std::string_view word) {
  bool letter = false;
  for (std::size_t at = 0; at < word.size();) {
    const char32_t c = utf8Next(word, at);
    if (!pinyinCharacter(c)) return false;
    letter = letter || !((c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９') || c == U'\'' ||
                         c == U':' || (c >= 0x300 && c <= 0x36F));
  }
  return letter;
}

// What `bare` is told with, given the word after it (nullptr when none follows).
BareField bareField(const Word& bare, const Word* next) {
  BareField field{std::string(bare.minus).append(bare.field), bare.kind, {}, {}};
  if (!next) return field;
  field.next = std::string(next->typed);
  if (next->minus.empty() || !next->field.empty()) return field;
  // The NOT term's own spelling after its minus, quotation marks too, and its text.
  const std::string_view rest = next->typed.substr(next->minus.size());
  field.asNot = std::string(next->minus).append(bare.field).append(rest);
  return field;
}

}  // namespace

Query parseQuery(const std::string& entry) {
  Query query;
  const std::vector<Word> words = wordsOf(entry);
  // Whether the last term is words of letters, which may go on, and where it starts.
  bool lastLetters = false;
  std::size_t lastFrom = 0;
  const Word* bare = nullptr;  // a field with nothing after it yet: the next word is its text
  std::size_t notJoined = 0;   // the term that query.notJoined is, when it is not empty
  const auto noValue = [&](const Word& field, const Word* next) {
    if (!query.bare) query.bare = bareField(field, next);
  };
  for (const Word& word : words) {
    const std::size_t from = static_cast<std::size_t>(word.typed.data() - entry.data());
    Term term{std::string(word.text), word.kind, !word.minus.empty()};
    if (bare) {
      const Word& field = *std::exchange(bare, nullptr);
      if (word.minus.empty() && word.field.empty()) {
        term.field = field.kind;
        term.negated = !field.minus.empty();
        if (term.text.empty()) {
          noValue(field, &word);
          lastLetters = false;
          continue;
        }
        lastLetters = !word.quoted && lettersOnly(word.text);
        lastFrom = static_cast<std::size_t>(field.typed.data() - entry.data());
        query.terms.push_back(std::move(term));
        continue;
      }
      // A NOT term or a field is a word of its own: the field before it has no text.
      noValue(field, &word);
    }
    if (!word.field.empty() && word.text.empty()) {
      if (word.quoted)
        noValue(word, nullptr);
      else
        bare = &word;
      lastLetters = false;
      continue;
    }
    if (word.text.empty()) {
      lastLetters = false;
      continue;
    }
    // Plain words of letters go on the term before them when that is letters too: pinyin
    // typed apart, in a word, a NOT term or a field alike.
    if (lastLetters && word.minus.empty() && word.field.empty() && !word.quoted &&
        lettersOnly(word.text)) {
      Term& last = query.terms.back();
      last.text.append(" ").append(word.text);
      // The first NOT term to take letters is told of, as far as it reaches.
      if (last.negated && (query.notJoined.empty() || notJoined == query.terms.size() - 1)) {
        notJoined = query.terms.size() - 1;
        query.notJoined = entry.substr(lastFrom, from + word.typed.size() - lastFrom);
      }
      continue;
    }
    lastLetters = !word.quoted && lettersOnly(word.text);
    lastFrom = from;
    query.terms.push_back(std::move(term));
  }
  if (bare) noValue(*bare, nullptr);
  return query;
}

const Term* emptyField(const Query& query) {
  for (const Term& term : query.terms)
    if (term.field != Field::kAny && folded(term.text).empty()) return &term;
  return nullptr;
}

}  // namespace tessivar
