// Hanyu Pinyin: the Mandarin readings of characters (Unicode's Unihan database), and an entry
// typed in Latin letters read as the characters it may spell, for loose and fuzzy search.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/lattice.h"

namespace tessivar {

// One syllable: its letters, lower case, ü written v (and u after j, q, x and y, as pinyin
// writes it), and its tone: 1 to 4, 5 for the neutral tone, 0 for any.
struct Syllable {
  std::string letters;
  unsigned tone = 0;

  auto operator<=>(const Syllable&) const = default;
};

// Whether some character reads `letters` (as Syllable writes them), in some tone.
bool isSyllable(std::string_view letters);

// The readings of the character `c` as stored (readings are kept by code point, not folded:
// 長 and 长 each have their own), each once, by letters and then tone; empty when Unihan gives
// it none.
std::vector<Syllable> readingsOf(char32_t c);

// The folded forms (fold.h) of every character that reads `syllable`, in any tone when its tone
// is 0: sorted, each once. A folded character is there when any of the characters that fold to
// it reads so, so that a syllable finds a character in every form.
std::u32string charactersOf(const Syllable& syllable);

// One position of an entry read as pinyin: a syllable, or a character typed as itself (folded:
// fold.h), when `syllable` is empty.
struct Token {
  std::optional<Syllable> syllable;
  char32_t character = 0;

  auto operator<=>(const Token&) const = default;
};

// An entry read as pinyin, wholly or in part: a lattice (graph/lattice.h) whose paths from node 0
// to node `nodes - 1` are the ways to read it, each edge's position a token. Every edge goes from
// a node to a later one, and every node is on some path; the edges are ordered by the node they
// leave, then by the node they reach, the furthest first (so that ways listed path by path take
// longer syllables first). Each token is there once, and some edge takes it.
struct PinyinLattice {
  std::size_t nodes = 0;
  std::vector<Token> tokens;
  std::vector<Lattice::Edge> edges;  // each position an index into tokens
};

// The lattice of every way to read `entry` (UTF-8) as pinyin, wholly or in part; nullopt when the
// entry holds no Latin letters, or when some run of them can't be split into syllables (it is
// then only letters).
//
// The letters of a syllable are taken without case, full-width ones as ASCII, and ɑ and ɡ as a
// and g; ü may be written ü, v or u:. A syllable's tone is given by a mark on the vowel that
// pinyin marks (ā á ǎ à, as precomposed letters or combining marks), or by a digit after it (1 to
// 4; 5 or 0 for the neutral tone; full-width too), or not at all. A run of letters with no space,
// apostrophe or other punctuation in it is split into syllables in every way that makes only
// syllables, each marked on its own vowel and only the last numbered: `xian` is xian or xi an,
// `xi'an` only xi an. A syllable without a vowel (m, n, ng, hm, hng) is only a whole run.
// Characters other than letters, tone digits, punctuation and spaces stand for themselves,
// folded. Two paths never give the same tokens. The lattice grows with the entry's length, however
// many ways it splits.
std::optional<PinyinLattice> pinyinLattice(std::string_view entry);

}  // namespace tessivar
