#include "search/query.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "text/utf8.h"

namespace tessivar {
namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";
constexpr std::string_view kFullWidthMinus = "\uFF0D";

// The words of `entry`, in order, none empty.
std::vector<std::string_view> wordsOf(std::string_view entry) {
  std::vector<std::string_view> words;
  std::size_t from = 0;
  const auto cut = [&](std::size_t at, std::size_t width) {
    if (at > from) words.push_back(entry.substr(from, at - from));
    from = at + width;
  };
  for (std::size_t at = 0; at < entry.size();) {
    if (entry[at] == ' ' || entry[at] == '\t') {
      cut(at, 1);
      at += 1;
    } else if (entry.substr(at).starts_with(kIdeographicSpace)) {
      cut(at, kIdeographicSpace.size());
      at += kIdeographicSpace.size();
    } else {
      ++at;
    }
  }
  cut(entry.size(), 0);
  return words;
}

// Takes `prefix` off the front of `word` when it is there.
bool takePrefix(std::string_view& word, std::string_view prefix) {
  if (!word.starts_with(prefix)) return false;
  word.remove_prefix(prefix.size());
  return true;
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

}  // namespace

Query parseQuery(const std::string& entry) {
  Query query;
  bool lastLetters = false;  // whether the last term is words of letters, which may go on
  std::optional<Term> bare;  // a field with nothing after it yet: the next word is its text
  for (std::string_view word : wordsOf(entry)) {
    Term term;
    if (bare) {
      term = *std::exchange(bare, std::nullopt);
    } else {
      if (word.size() > 1 && takePrefix(word, "-"))
        term.negated = true;
      else if (word.size() > kFullWidthMinus.size() && takePrefix(word, kFullWidthMinus))
        term.negated = true;
      if (takePrefix(word, "作者:") || takePrefix(word, "作者："))
        term.field = Field::kAuthor;
      else if (takePrefix(word, "题:") || takePrefix(word, "题："))
        term.field = Field::kTitle;
      if (word.empty()) {
        bare = term;
        lastLetters = false;
        continue;
      }
      // Plain words of letters go on the term before them when that is letters too: pinyin
      // typed apart, in a word, a NOT term or a field alike.
      if (lastLetters && !term.negated && term.field == Field::kAny && lettersOnly(word)) {
        query.terms.back().text.append(" ").append(word);
        continue;
      }
    }
    term.text = std::string(word);
    lastLetters = lettersOnly(word);
    query.terms.push_back(std::move(term));
  }
  return query;
}

}  // namespace tessivar
