#include "pinyin/pinyin.h"

#include <algorithm>
#include <cstdint>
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
  for (std::size_t k = 0; k < text.size();) each(utf8Next(text, k));
}

// A letter of an entry: its base letter (a to z, ü as v) and the tone marked on it (0: none).
struct Letter {
  char base;
  unsigned tone;
  char32_t typed = 0;  // the letter as typed, folded: the run read as letters
};

// A letter with a tone mark, ü, ê, or the printed forms ɑ and ɡ, as a Letter; nullopt for anything
// else.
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
  if (c == U'ế') return Letter{'e', 2};
  if (c == U'ề') return Letter{'e', 4};
  if (c == U'ɑ') return Letter{'a', 0};
  if (c == U'ɡ') return Letter{'g', 0};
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

// Adds the syllables of a run of letters to `edges`, offset k of the run (0 to run.size()) as node
// `at` + k and each syllable a token of its own in `made`, the last one numbered `number` (0: not
// numbered): by offset, then the longer first. Those on no split of the whole run are added too.
void addSyllables(const std::vector<Letter>& run, unsigned number, std::uint32_t at,
                  std::vector<Token>& made, std::vector<Lattice::Edge>& edges) {
  constexpr std::size_t kLongest = 6;  // zhuang, chuang, shuang
  for (std::size_t from = 0; from < run.size(); ++from)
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
      if (from + n == run.size() && number != 0) {
        if (tone != 0 && tone != number) continue;
        tone = number;
      }
      std::optional<std::string> syllable = syllableOf(letters);
      if (!syllable) continue;
      edges.push_back({at + static_cast<std::uint32_t>(from),
                       at + static_cast<std::uint32_t>(from + n),
                       static_cast<std::uint32_t>(made.size())});
      made.push_back({Syllable{std::move(*syllable), tone}, 0, {}});
    }
}

// Whether the edges [first, edges.size()) of a run make a way from node `from` to node `to`.
bool splits(const std::vector<Lattice::Edge>& edges, std::size_t first, std::uint32_t from,
            std::uint32_t to) {
  std::vector<bool> reached(to - from + 1, false);
  reached[0] = true;
  // The edges are by the node they leave: each is reached after every edge into its node.
  for (std::size_t e = first; e < edges.size(); ++e)
    if (reached[edges[e].from - from]) reached[edges[e].to - from] = true;
  return reached.back();
}

// Adds the initials of a run of letters, as addSyllables() adds syllables, when it has two letters
// or more, no tone, and each letter may be an initial; returns whether it did. One letter alone is
// no initials: it would stand for thousands of characters, and find most lines of an anthology.
bool addInitials(const std::vector<Letter>& run, unsigned number, std::uint32_t at,
                 std::vector<Token>& made, std::vector<Lattice::Edge>& edges) {
  if (number != 0 || run.size() < 2 ||
      std::any_of(run.begin(), run.end(), [](const Letter& letter) {
        return letter.tone != 0 || !isInitial(std::string_view(&letter.base, 1));
      }))
    return false;
  const auto add = [&](std::size_t from, std::size_t n) {
    edges.push_back({at + static_cast<std::uint32_t>(from),
                     at + static_cast<std::uint32_t>(from + n),
                     static_cast<std::uint32_t>(made.size())});
    std::string initial;
    for (std::size_t k = 0; k < n; ++k) initial += run[from + k].base;
    made.push_back({std::nullopt, 0, std::move(initial)});
  };
  for (std::size_t k = 0; k < run.size(); ++k) {
    if (k + 1 < run.size() && run[k + 1].base == 'h' &&
        isInitial(std::string{run[k].base, run[k + 1].base}))
      add(k, 2);
    add(k, 1);
  }
  return true;
}

// Adds the ways of a run of letters, closed by the tone digit `digit` (folded; 0: none) that
// numbers it `number`, from node `at`: as syllables, else as initials, else as letters beside
// kNoReading (pinyin.h). Returns the nodes it takes, and whether it reads as pinyin.
std::pair<std::uint32_t, bool> addRun(const std::vector<Letter>& run, unsigned number,
                                      char32_t digit, std::uint32_t at, std::vector<Token>& made,
                                      std::vector<Lattice::Edge>& edges) {
  const std::size_t first = edges.size(), tokens = made.size();
  const auto end = at + static_cast<std::uint32_t>(run.size());
  addSyllables(run, number, at, made, edges);
  if (splits(edges, first, at, end)) return {end - at, true};
  edges.resize(first);
  made.resize(tokens);
  if (addInitials(run, number, at, made, edges)) return {end - at, true};
  // The letters, and the digit that closed them, each as itself: the furthest edge first.
  std::vector<char32_t> typed;
  for (const Letter& letter : run) typed.push_back(letter.typed);
  if (digit != 0) typed.push_back(digit);
  const auto n = static_cast<std::uint32_t>(typed.size());
  edges.push_back({at, at + n, static_cast<std::uint32_t>(made.size())});
  made.push_back({std::nullopt, kNoReading, {}});
  for (std::uint32_t k = 0; k < n; ++k) {
    edges.push_back({at + k, at + k + 1, static_cast<std::uint32_t>(made.size())});
    made.push_back({std::nullopt, typed[k], {}});
  }
  return {n, false};
}

}  // namespace

std::optional<PinyinLattice> pinyinLattice(std::string_view entry) {
  // The ways of each run of letters and every character typed, as edges over a node at each
  // offset of the letters and characters; the lattice then keeps those on some way.
  std::vector<Token> made;  // each edge's own
  std::vector<Lattice::Edge> edges;
  std::uint32_t at = 0;  // the node that the entry so far leads to
  bool pinyin = false;   // whether some run reads as syllables or initials
  std::vector<Letter> run;
  const auto close = [&](unsigned number, char32_t digit) {
    if (run.empty()) return;
    const auto [taken, read] = addRun(run, number, digit, at, made, edges);
    pinyin |= read;
    at += taken;
    run.clear();
  };
  const auto add = [&](char32_t c) {
    edges.push_back({at, at + 1, static_cast<std::uint32_t>(made.size())});
    made.push_back({std::nullopt, c, {}});
    ++at;
  };
  for (std::size_t k = 0; k < entry.size();) {
    const char32_t c = utf8Next(entry, k);
    // What shows as nothing splits no run: ji\u00ADng, with a soft hyphen, is the jing it shows.
    if (ignorable(c)) continue;
    const char32_t f = fold(c);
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
      if (f >= U'0' && f <= U'5') {
        close(f == U'0' ? 5 : f - U'0', f);
        continue;
      }
    }
    if (f >= U'a' && f <= U'z') {
      run.push_back({static_cast<char>(f), 0, f});
    } else if (std::optional<Letter> marked = markedLetter(f)) {
      marked->typed = f;
      run.push_back(*marked);
    } else {
      close(0, 0);
      if (f != kDropped) add(f);
    }
  }
  close(0, 0);
  if (!pinyin) return std::nullopt;
  // The edges are made in the order the lattice promises: by offset, a run's longer syllables
  // first; the syllables of a run that are on no split of it are left out here.
  PinyinLattice lattice;
  lattice.nodes = keepPaths(at + 1, edges);
  lattice.tokens = keepPositions(made, edges);
  lattice.edges = std::move(edges);
  return lattice;
}

bool isSyllable(std::string_view letters) {
  const auto [first, last] = rowsOf(letters);
  return first != last;
}

bool isInitial(std::string_view letters) {
  if (letters.size() == 2) return (letters == "zh" || letters == "ch" || letters == "sh");
  return letters.size() == 1 && letters[0] >= 'a' && letters[0] <= 'z' &&
         std::string_view("iuv").find(letters[0]) == std::string_view::npos;
}

std::vector<Syllable> readingsOf(char32_t c) {
  std::vector<Syllable> out;
  // The character's bytes looked for in each row, which only its own start there in UTF-8:
  // decoding every row took a millisecond a character, most of the time of a query of
  // thousands of words in fuzzy search.
  const std::string spelled = utf8Of(c);
  for (const Readings& row : kReadings)
    if (row.characters.find(spelled) != std::string_view::npos)
      out.push_back({std::string(row.syllable), row.tone});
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

std::u32string charactersStarting(std::string_view initial) {
  std::u32string out;
  // The table is by syllable: those that start with `initial` are together.
  const Readings* row =
      std::lower_bound(std::begin(kReadings), std::end(kReadings), initial,
                       [](const Readings& a, std::string_view b) { return a.syllable < b; });
  for (; row != std::end(kReadings) && row->syllable.starts_with(initial); ++row)
    forEachCharacter(row->characters, [&](char32_t c) { out.push_back(fold(c)); });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tessivar
