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

// The folded forms (fold.h) of every character with a reading that starts with `initial` (letters
// as Syllable writes them, such as s or sh): sorted, each once. s stands for the sh- syllables
// too.
std::u32string charactersStarting(std::string_view initial);

// The letters that an initial may be: those that start some syllable (every letter but i, u and
// v, which start none; a, o and e start syllables of their own), and zh, ch and sh.
bool isInitial(std::string_view letters);

// What stands for a run of letters that reads neither as syllables nor as initials, beside its
// letters as themselves: one position that no character of the text takes (U+FFFD, as for bytes
// that were not text), so that a fuzzy match pays one difference for the run however it is
// typed.
constexpr char32_t kNoReading = 0xFFFD;

// One position of an entry read as pinyin: a syllable; an initial, the start of one character's
// syllable in any reading, when `initial` is not empty; or else a character typed as itself
// (folded: fold.h), kNoReading among them.
struct Token {
  std::optional<Syllable> syllable;
  char32_t character = 0;
  std::string initial;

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
// entry holds no Latin letters, or when no run of them reads as syllables or initials (it is then
// only letters).
//
// The letters of a syllable are taken without case, full-width ones as ASCII, and ɑ and ɡ as a
// and g; ü may be written ü, v or u:. A syllable's tone is given by a mark on the vowel that
// pinyin marks (ā á ǎ à, as precomposed letters or combining marks), or by a digit after it (1 to
// 4; 5 or 0 for the neutral tone; full-width too), or not at all. A character that shows as
// nothing (ignorable(), fold.h: a zero-width space, a soft hyphen) is passed over as if it were
// not there, even inside a syllable. A run of letters (those with no space, apostrophe, digit or
// other character between them) is read wholly one way, the first of:
// - syllables, when it splits into them: in every way that makes only syllables, each marked on
//   its own vowel and only the last numbered: `xian` is xian or xi an, `xi'an` only xi an. A
//   syllable without a vowel (m, n, ng, hm, hng) is only a whole run;
// - initials, when it has two letters or more, no tone, and each of its letters may be one
//   (isInitial()): each letter one initial, and zh, ch and sh both as one initial and as two
//   (z then h): `jys`, `zhm` as zh m or z h m;
// - letters: each as itself (folded), its tone digit too, or, as one other way, kNoReading.
// Runs of each kind mix in one entry: `cqmy guang`. Characters other than letters, tone digits,
// punctuation and spaces stand for themselves, folded. Two paths never give the same tokens. The
// lattice grows with the entry's length, however many ways it splits.
std::optional<PinyinLattice> pinyinLattice(std::string_view entry);

}  // namespace tessivar
