// The lines of a poem's body read as one run of folded text, for loose and fuzzy matches that run
// across its line breaks: a window of folded text from one line on, and the lines before a line
// that a match into it may start in. Nothing is folded beyond what a match may reach.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "anthology/poem_index.h"
#include "anthology/texts.h"
#include "graph/lattice.h"
#include "search/candidates.h"
#include "search/folded_line.h"
#include "text/span.h"

namespace tessivar {

// The most edges on a path from node 0 to each node: to the last, the longest way. Empty for an
// empty() lattice.
std::vector<std::size_t> longestTo(const Lattice& lattice);

// A line's folded text (or a slice's of it, CrossLines::sliceOf()) with the folded text after it:
// the rest of the line, and the lines after it in its poem's body, line breaks dropped.
struct Window {
  Folded folded;          // from the line (the slice) on (with spans when asked for)
  std::size_t first = 0;  // the folded characters of the line (slice) itself: a match starts
                          // before this
  std::size_t end = 0;    // where the window's stored bytes end: the end of the last it takes
};

// The lines of `poems`' bodies (PoemIndex::bodyStart() to its end) as runs of folded text, for a
// match of at most `reach` (> 0) folded characters, of which at most `back` come before a key
// character (one that a candidate line holds, Candidates). `texts` and `poems` must outlive it.
// Folded lines are kept while the lines asked about move forward, so that a walk in file order
// folds each line about once.
class CrossLines {
 public:
  CrossLines(const Texts& texts, const PoemIndex& poems, std::size_t reach, std::size_t back);

  // Where the lines that a match starting in `line` may run into end: the end of its poem's body,
  // or line.end when it joins no following line (a title line or heading, or its body's last).
  std::size_t joinsUntil(const Line& line);
  // The slice of `line` from `at` (a character start in it, before its end, or its start) that
  // is tested at once: the rest of the line when it is at most kSlice bytes, else about kSlice
  // bytes of it, up to a character start. A match that starts in a line starts in one of its
  // slices, from its start on: a line of hundreds of megabytes is folded a slice at a time, never
  // whole (folded with where each character is stored, it took 20 bytes a character).
  Span sliceOf(const Line& line, std::size_t at);
  static constexpr std::size_t kSlice = kSliceBytes;
  // `slice` of `line` (sliceOf()) with what follows it until `reach` - 1 more folded characters:
  // the rest of the line, then the following lines of its body (the last of those cut after
  // them), or its body's end; only the slice when it folds to nothing.
  Window window(const Line& line, const Span& slice, bool spans);
  // Where window(line, slice) ends (Window::end), without folding the lines.
  std::size_t windowEnd(const Line& line, const Span& slice);
  // Where the window of `line`, or of its last slice, ends, however the line folds: no window of
  // the line's slices ends after it.
  std::size_t windowEnd(const Line& line) { return windowEnd(line, line.end); }
  // The first of the lines, from `line` back in its body but not before `notBefore`, that a match
  // may start in which holds one of `line`'s characters: that has at most `before` characters
  // before it. `line` itself when there is none.
  Line firstReaching(const Line& line, std::size_t before, std::size_t notBefore = 0);
  // The next line to test: each candidate of `lines` (a key in it), after the lines before it that
  // a match through it may start in (firstReaching()); each line once, in file order. The windows
  // of a candidate and of the lines before it lie in the stored bytes from the first of those
  // lines to the candidate's windowEnd(): when `mayHold` (a test that is false of some bytes only
  // when it is of every part of them) says those can't hold a match, none of the lines is given.
  std::optional<Line> nextTested(Candidates& lines,
                                 const std::function<bool(std::string_view)>& mayHold);
  std::size_t reach() const { return reach_; }

 private:
  // The poem's body that holds `at`: [bodyStart_, bodyEnd_) (empty when `at` is in a title line
  // or heading line).
  void seek(std::size_t at);
  // The folded text of `line` (the last few kept).
  const std::u32string& foldedText(const Line& line);
  // How many characters of `line` fold to one (fold.h), counting no further than `enough`:
  // without converting the line, each character's answer kept by its spelling.
  // `stop`, when given, gets where the counting stopped: the end of the last character counted
  // when `enough` were, else the line's end.
  std::size_t foldedAtLeast(const Line& line, std::size_t enough, std::size_t* stop = nullptr);
  // What a window takes after a slice: the rest of its line, or a line after it, up to the last
  // character the window needs, and how many of its characters fold to one.
  struct Part {
    Line line;          // the whole line
    std::size_t start;  // where the part starts: the line's start, or the slice's end
    std::size_t end;    // where the part ends
    std::size_t count;
  };
  // What the window of `line`'s slice that ends at `from` takes after it (the last asked for
  // kept), and where that ends.
  const std::vector<Part>& after(const Line& line, std::size_t from);
  std::size_t windowEnd(const Line& line, std::size_t from);

  const Texts& texts_;
  const PoemIndex& poems_;
  std::size_t reach_, back_;
  std::size_t poem_ = 0, poemStart_ = 1, poemEnd_ = 0;  // the poem last sought, [start, end)
  std::size_t bodyStart_ = 0;
  struct Known {
    std::size_t start, end;
    std::u32string text;
  };
  // The folded text of the lines last asked for. Vectors rather than deques here and in CrossMarks,
  // which hold a block of their own from the start: a word of a query made for marks may never
  // use them.
  std::vector<Known> known_;
  std::size_t partsOf_ = std::size_t(-1);  // where the parts in parts_ start
  std::vector<Part> parts_;
  // Whether a character folds to one, by its spelling: kUnknown, kFolds or kFoldsAway. Spellings of
  // one byte in a table, of two in a page of 256 for each first byte met (a few for a word of a
  // query that is only asked for marks, where a table of all 64 K took most of the memory of a
  // query of thousands of words), longer ones in a map.
  enum : std::uint8_t { kUnknown = 0, kFolds = 1, kFoldsAway = 2 };
  std::uint8_t& foldsOf(std::string_view spelling) {
    // A pair whose first byte has its page: the common case, at hand.
    if (const unsigned page =
            spelling.size() == 2 ? pageOf_[static_cast<unsigned char>(spelling[0])] : 0;
        page != 0)
      return pairs_[(page - 1) * 256 + static_cast<unsigned char>(spelling[1])];
    return foldsOfOther(spelling);
  }
  std::uint8_t& foldsOfOther(std::string_view spelling);
  std::array<std::uint8_t, 256> single_{};
  std::array<std::uint16_t, 256> pageOf_{};  // by first byte: its page in pairs_, plus one
  std::vector<std::uint8_t> pairs_;
  std::unordered_map<std::uint32_t, std::uint8_t> long_;
  // Where a character's first byte tells its length (Codepage::lengthByFirstByte()), that length
  // by the byte: a character found without asking where each byte starts one.
  std::optional<std::array<std::uint8_t, 256>> length_;
  std::size_t tested_ = 0;  // where the lines not yet tested start
  std::size_t upTo_ = 0;    // where the lines due to be tested end: the last candidate's next
};

// The marks of a line under cross-line matching: the parts inside the line of the matches that
// start in it or in an earlier line of its body and run into it, left to right, those that overlap
// merged. `startsIn(line)` gives the matches that start in a line, as whole spans; the last few
// lines' are kept, so that a poem shown line by line costs each line once.
class CrossMarks {
 public:
  using StartsIn = std::function<std::vector<Span>(const Line&)>;
  explicit CrossMarks(StartsIn startsIn) : startsIn_(std::move(startsIn)) {}
  std::vector<Span> marks(CrossLines& lines, const Texts& texts, const Line& line);

 private:
  StartsIn startsIn_;
  struct Kept {
    std::size_t start;
    std::vector<Span> spans;
  };
  std::vector<Kept> kept_;
};

}  // namespace tessivar
