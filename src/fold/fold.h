// Loose matching: text folded so that a verse is found however it is typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace tessivar {

// What fold() gives for a character that loose search drops: a value outside Unicode, so that
// every character, NUL included, has a folded form of its own.
inline constexpr char32_t kDropped = 0x110000;

// The folded form of one character `c` (at most U+10FFFF), made in this order: a full-width ASCII
// form becomes its ASCII one; punctuation and white space of every width (Unicode's P and Z
// categories, and the tab) and the characters that show as nothing (ignorable() below) fold to
// kDropped; a letter is case-folded (Unicode's simple case folding); a traditional character
// becomes its simplified form (OpenCC's t2s, character by character, to the end of its chains);
// a variant form (异体字, Unihan's semantic and Z variants) becomes the one member its class
// folds to (緜 and 綿 fold to 绵, 棃 to 梨). Two characters of GB 2312 or of Big5's common set
// (常用字) fold together only when OpenCC's t2s makes them one (他 and 牠 stay apart, 燒 folds
// to 烧), and a rarer form joins one of GB 2312 on a single dictionary's word only when the two
// share a Mandarin reading (雝 folds to 雍, both yōng; 刓, wán, stays apart from 园). Folding a
// folded character changes nothing.
char32_t fold(char32_t c);

// Whether `c` is one of Unicode's default-ignorable code points (Default_Ignorable_Code_Point of
// DerivedCoreProperties.txt): characters that show as nothing, which text copied from web pages
// holds between those a reader sees (the zero-width space U+200B and joiners, the soft hyphen
// U+00AD, U+FEFF, the word joiner U+2060, marks of direction, variation selectors).
bool ignorable(char32_t c);

// UTF-8 text folded character by character, the dropped ones left out. Bytes that are not UTF-8
// fold as U+FFFD.
std::u32string folded(std::string_view utf8);

// Every character that folds to `c`, `c` itself among them when it folds to itself, each once
// and in no set order. Empty for kDropped.
std::vector<char32_t> unfolded(char32_t c);

}  // namespace tessivar
