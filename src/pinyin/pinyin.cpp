#include "pinyin/pinyin.h"

#include <algorithm>
#include <iterator>

#include "fold/fold.h"
#include "text/utf8.h"

namespace tessivar {
namespace {

// The characters that read `syllable` in `tone`, as UTF-8 in code point order.
struct Readings {
  std::string_view syllable;
  unsigned tone;
  std::string_view characters;
};

// Generated from Unicode's Unihan database and kept beside this file (scripts/tables.sh); sorted
// by syllable, then tone.
#include "readings.inc"

// The rows of kReadings for `letters`, in every tone.
std::pair<const Readings*, const Readings*> rowsOf(std::string_view letters) {
  return std::equal_range(std::begin(kReadings), std::end(kReadings), letters,
                          [](const auto& a, const auto& b) {
                            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Readings>)
                              return a.syllable < b;
                            else
                              return a < b.syllable;
                          });
}

// Calls `each` with every character of UTF-8 `text` (valid: the table's).
template <typename Each>
void forEachCharacter(std::string_view text, Each each) {
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t n = utf8Length(text.substr(k));
    each(utf8Decode(text.substr(k), n));
    k += n;
  }
}

// A letter of an entry: its base letter (a to z, ü as v) and the tone marked on it (0: none).
struct Letter {
  char base;
  unsigned tone;
};

// A letter with a tone mark, or ü, as a Letter; nullopt for anything else.
std::optional<Letter> markedLetter(char32_t c) {
  static constexpr struct {
    char base;
    char32_t marked[4];
  } kMarked[] = {{'a', {U'ā', U'á', U'ǎ', U'à'}}, {'e', {U'ē', U'é', U'ě', U'è'}},
                 {'i', {U'ī', U'í', U'ǐ', U'ì'}}, {'o', {U'ō', U'ó', U'ǒ', U'ò'}},
                 {'u', {U'ū', U'ú', U'ǔ', U'ù'}}, {'v', {U'ǖ', U'ǘ', U'ǚ', U'ǜ'}},
                 {'n', {0, U'ń', U'ň', U'ǹ'}},    {'m', {0, U'ḿ', 0, 0}}};
  if (c == U'ü') return Letter{'v', 0};
  if (c == U'ê') return Letter{'e', 0};
  for (const auto& row : kMarked)
    for (unsigned t = 0; t < 4; ++t)
      if (c != 0 && row.marked[t] == c) return Letter{row.base, t + 1};
  return std::nullopt;
}

// Where pinyin puts the tone mark of `letters`: on a or e, on the o of ou, else on the last
// vowel; on the m or n of a syllable without one.
std::size_t markAt(std::string_view letters) {
  if (const std::size_t a = letters.find('a'); a != std::string_view::npos) return a;
  if (const std::size_t e = letters.find('e'); e != std::string_view::npos) return e;
  if (const std::size_t ou = letters.find("ou"); ou != std::string_view::npos) return ou;
  if (const std::size_t v = letters.find_last_of("iouv"); v != std::string_view::npos) return v;
  return letters.find_first_of("mn");
}

bool hasVowel(std::string_view letters) {
  return letters.find_first_of("aeiouv") != std::string_view::npos;
}

// `letters` as the table writes them: ü as u after j, q, x and y, and as v in lüe and nüe
// however typed; nullopt when that is no syllable.
std::optional<std::string> syllableOf(std::string_view typed) {
  std::string letters(typed);
  if (letters.size() > 1 && std::string_view("jqxy").find(letters[0]) != std::string_view::npos &&
      letters[1] == 'v')
    letters[1] = 'u';
  if (letters == "lue" || letters == "nue") letters[1] = 'v';
  if (!isSyllable(letters)) return std::nullopt;
  return letters;
}

using Way = std::vector<Token>;

// Every split of `run` into syllables, the last one numbered `number` (0: not numbered), longer
// syllables first, no more than kMostWays.
std::vector<std::vector<Syllable>> splits(const std::vector<Letter>& run, unsigned number) {
  std::vector<std::vector<Syllable>> out;
  std::vector<Syllable> made;
  constexpr std::size_t kLongest = 6;  // zhuang, chuang, shuang
  // Whether the letters from an offset on are known to split no way: which syllables may start
  // there does not depend on the split before it, so each such offset is tried once. Without
  // this, letters that split many ways up to an ending that splits none took time exponential
  // in their length.
  std::vector<bool> dead(run.size() + 1, false);
  const auto split = [&](auto& self, std::size_t from) -> void {
    if (out.size() == kMostWays || dead[from]) return;
    if (from == run.size()) {
      out.push_back(made);
      return;
    }
    const std::size_t before = out.size();
    for (std::size_t n = std::min(kLongest, run.size() - from); n > 0; --n) {
      std::string letters;
      unsigned tone = 0;
      std::size_t marked = 0, marks = 0;
      for (std::size_t k = 0; k < n; ++k) {
        letters += run[from + k].base;
        if (run[from + k].tone != 0) {
          tone = run[from + k].tone;
          marked = k;
          ++marks;
        }
      }
      if (marks > 1 || (marks == 1 && markAt(letters) != marked)) continue;
      if (!hasVowel(letters) && n != run.size()) continue;
      const bool last = from + n == run.size();
      if (last && number != 0) {
        if (tone != 0 && tone != number) continue;
        tone = number;
      }
      std::optional<std::string> syllable = syllableOf(letters);
      if (!syllable) continue;
      made.push_back({std::move(*syllable), tone});
      self(self, from + n);
      made.pop_back();
    }
    if (out.size() == before) dead[from] = true;
  };
  split(split, 0);
  return out;
}

}  // namespace

bool isSyllable(std::string_view letters) {
  const auto [first, last] = rowsOf(letters);
  return first != last;
}

std::vector<Syllable> readingsOf(char32_t c) {
  std::vector<Syllable> out;
  for (const Readings& row : kReadings)
    forEachCharacter(row.characters, [&](char32_t each) {
      if (each == c) out.push_back({std::string(row.syllable), row.tone});
    });
  return out;
}

std::u32string charactersOf(const Syllable& syllable) {
  std::u32string out;
  const auto [first, last] = rowsOf(syllable.letters);
  for (const Readings* row = first; row != last; ++row)
    if (syllable.tone == 0 || row->tone == syllable.tone)
      forEachCharacter(row->characters, [&](char32_t c) { out.push_back(fold(c)); });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::vector<Token>> pinyinWays(std::string_view entry) {
  std::vector<Way> ways(1);
  bool letters = false, whole = true;
  std::vector<Letter> run;
  // Ends the run of letters: every way so far followed by every split of it.
  const auto close = [&](unsigned number) {
    if (run.empty()) return;
    letters = true;
    const std::vector<std::vector<Syllable>> each = splits(run, number);
    run.clear();
    if (each.empty()) whole = false;
    std::vector<Way> longer;
    for (const Way& way : ways)
      for (const std::vector<Syllable>& syllables : each) {
        if (longer.size() == kMostWays) break;
        Way more = way;
        for (const Syllable& s : syllables) more.push_back({s, 0});
        longer.push_back(std::move(more));
      }
    ways = std::move(longer);
  };
  const auto add = [&](char32_t c) {
    for (Way& way : ways) way.push_back({std::nullopt, c});
  };
  for (std::size_t k = 0; k < entry.size();) {
    const std::string_view rest = entry.substr(k);
    const std::size_t n = utf8Length(rest);
    const char32_t c = n == 0 ? 0xFFFD : utf8Decode(rest, n);
    k += n == 0 ? 1 : n;
    if (!run.empty()) {
      // A tone mark or the diaeresis typed as a combining mark after its letter; u: for ü.
      Letter& back = run.back();
      static constexpr char32_t kTones[] = {0x304, 0x301, 0x30C, 0x300};
      if (const auto* t = std::find(std::begin(kTones), std::end(kTones), c);
          t != std::end(kTones) && back.tone == 0) {
        back.tone = static_cast<unsigned>(t - std::begin(kTones)) + 1;
        continue;
      }
      if ((c == 0x308 || c == U':') && back.base == 'u') {
        back.base = 'v';
        continue;
      }
      if (c == 0x302 && back.base == 'e') continue;
      if (c >= U'0' && c <= U'5') {
        close(c == U'0' ? 5 : c - U'0');
        continue;
      }
    }
    const char32_t f = fold(c);
    if (f >= U'a' && f <= U'z') {
      run.push_back({static_cast<char>(f), 0});
    } else if (const std::optional<Letter> marked = markedLetter(f)) {
      run.push_back(*marked);
    } else {
      close(0);
      if (f != kDropped) add(f);
    }
  }
  close(0);
  if (!letters || !whole) return {};
  return ways;
}

std::vector<std::vector<Choices>> pinyinPatterns(std::string_view entry) {
  std::vector<std::vector<Choices>> out;
  for (const Way& way : pinyinWays(entry)) {
    std::vector<Choices> pattern;
    for (const Token& token : way) {
      pattern.push_back(token.syllable ? charactersOf(*token.syllable)
                                       : Choices(1, token.character));
      if (pattern.back().empty()) break;
    }
    if (pattern.size() == way.size() && !pattern.back().empty()) out.push_back(std::move(pattern));
  }
  return out;
}

}  // namespace tessivar
