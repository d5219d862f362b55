// The anthology read as poems, under the reader options (-l, -Z, -p, -t): where each poem starts,
// whether it has a title line, and the section headings, told by a stricter rule than the
// default dialogue's. Built once, at start-up, under those options only; the default dialogue
// builds none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "anthology/poems.h"
#include "anthology/texts.h"
#include "text/span.h"

namespace tessivar {

// Whether a line (its text as UTF-8, without its break) is a section heading under the reader
// options: it begins with 第, one or more numerals (〇零一二三四五六七八九十百千两, or digits,
// ASCII or full-width), and one of 卷部册集编辑章回, and holds none of ，。？！；. So 第三卷
// and 第十二卷　五言律诗 are headings, and 第一林亭迎好客，… is a verse.
bool isSectionHeading(std::string_view utf8);

// The largest text the index holds: its offsets are 32 bits.
inline constexpr std::size_t kMostIndexed = 0xFFFFFFFFu;

// The poems of a text, in file order, as a few compact arrays. A poem starts at a title line
// (one that holds 【, poems.h), or at a section heading, or at the text's first line, and runs
// to the next such start or the end. So a poem is a title line and the lines under it, down to
// the line before the next title line or heading; the lines before a section's first title line
// (its heading included) and those before the first title line or heading of the file are poems
// without a title. Every line of the text is in exactly one poem.
struct PoemIndex {
  // What starts a poem.
  enum Kind : std::uint8_t {
    kTitle = 1,    // a title line
    kHeading = 2,  // a section heading (a line can be both)
  };

  std::vector<std::uint32_t> starts;    // each poem's first line's offset, ascending: 0 first,
                                        // unless the text is empty and has no poem
  std::vector<std::uint8_t> kinds;      // of each poem: kTitle | kHeading, or 0
  std::vector<std::uint32_t> headings;  // the section headings' lines' offsets, ascending
  std::uint32_t size = 0;               // the text's size

  std::size_t count() const { return starts.size(); }
  // The poem that holds the byte at `offset` (< size).
  std::size_t poemAt(std::size_t offset) const;
  bool titled(std::size_t poem) const { return (kinds[poem] & kTitle) != 0; }
  // The poem's bytes [start(poem), end(poem)): its lines with their breaks.
  std::size_t start(std::size_t poem) const { return starts[poem]; }
  std::size_t end(std::size_t poem) const {
    return poem + 1 < starts.size() ? starts[poem + 1] : size;
  }
  // Where its body starts: the line after its title line or heading (end() when it has none),
  // or its start when it begins with neither (the text's first lines). The lines of a body are
  // what a loose or fuzzy entry may run across.
  std::size_t bodyStart(const Texts& texts, std::size_t poem) const;
  // The poem's lines, first to last.
  LineRange lines(const Texts& texts, std::size_t poem) const;
  // The offset of the section heading at or above `offset`, or nullopt before the first.
  std::optional<std::size_t> headingAbove(std::size_t offset) const;
  // Where the preamble ends under the reader options: the first heading, or the end.
  std::size_t preambleEnd() const { return headings.empty() ? size : headings.front(); }
};

// The poems of `texts`, or nullopt when the text is larger than kMostIndexed.
std::optional<PoemIndex> indexPoems(const Texts& texts);

// A title line's parts, as offsets into texts.all(): its title, between its first 【 and the
// next 】 (or the line's end), and its author, the rest of the line after the 】 (empty when
// there is none). Neither holds the marks.
struct TitleParts {
  Span title;
  Span author;
};
TitleParts titleParts(const Texts& texts, const Line& titleLine);

}  // namespace tessivar
