// Hanyu Pinyin: the Mandarin readings of characters (Unicode's Unihan database), and an entry
// typed in Latin letters read as the characters it may spell, for loose and fuzzy search.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// One syllable: its letters, lower case, ü written v (and u after j, q, x and y, as pinyin
// writes it), and its tone: 1 to 4, 5 for the neutral tone, 0 for any.
struct Syllable {
  std::string letters;
  unsigned tone = 0;

  bool operator==(const Syllable&) const = default;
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

  bool operator==(const Token&) const = default;
};

// At most this many ways are made of one entry (an entry of ten syllables that each split two
// ways would otherwise make 1024): the first ones, longer syllables first.
inline constexpr std::size_t kMostWays = 64;

// Every way to read `entry` (UTF-8) as pinyin, wholly or in part; empty when the entry holds no
// Latin letters, or when some run of them can't be split into syllables (it is then only
// letters).
//
// The letters of a syllable are taken without case, full-width ones as ASCII; ü may be written
// ü, v or u:. A syllable's tone is given by a mark on the vowel that pinyin marks (ā á ǎ à, as
// precomposed letters or combining marks), or by a digit after it (1 to 4; 5 or 0 for the
// neutral tone), or not at all. A run of letters with no space, apostrophe or other punctuation
// in it is split into syllables in every way that makes only syllables, each marked on its own
// vowel and only the last numbered: `xian` is xian or xi an, `xi'an` only xi an. A syllable
// without a vowel (m, n, ng, hm, hng) is only a whole run. Characters other than letters, tone
// digits, punctuation and spaces stand for themselves, folded. Two ways never give the same
// tokens.
std::vector<std::vector<Token>> pinyinWays(std::string_view entry);

// One position of a pattern: the folded characters that may stand there, sorted, each once.
using Choices = std::u32string;

// The ways of pinyinWays(entry), each token as the characters that it may be: charactersOf()
// its syllable, or its character alone. A way with a syllable that no character reads in that
// tone is left out.
std::vector<std::vector<Choices>> pinyinPatterns(std::string_view entry);

}  // namespace tessivar
