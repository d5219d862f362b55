// Loose search: a line is a hit when its folded text (fold.h) holds the folded entry, or, for an
// entry in pinyin, one of the ways to read it (pinyin.h, graph/lattice.h).
//
// Candidates are the lines that hold some spelling of one of the positions that every way takes
// one of, those whose spellings are rarest in the text; each candidate's text is folded and
// compared. The text is never copied or folded whole.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fold/fold.h"
#include "platform/codepage.h"
#include "search/candidates.h"
#include "search/cross_lines.h"
#include "search/folded_line.h"
#include "search/forms.h"
#include "search/matcher.h"
#include "search/plan.h"
#include "search/presence.h"
#include "search/shift_scan.h"

namespace tessivar {
namespace {

// The stored bytes of the folded match [at, at + n) in `line`.
Span spanOf(const Folded& line, std::size_t at, std::size_t n) {
  return {line.from[at].start, line.from[at + n - 1].end};
}

class Loose : public Matcher {
 public:
  Loose(const Texts& texts, const Rarity& rarity, std::vector<Lattice> lattices, Walk walk,
        const PoemIndex* poems, const std::atomic<bool>* stop)
      : texts_(texts), bytesTell_(texts.codepage.spellsOnce()) {
    // The first form is the entry's folded text. A U+FFFD stands for bytes that were not text:
    // such an entry is in no line. Nor is an entry that folds to nothing, or one that holds a
    // line break: the text's line breaks fold to nothing.
    if (lattices.front().edges.empty() || holdsAnyOf(lattices.front(), U"\uFFFD\r\n")) return;
    // A position with no spelling in the code page is in no line: its edges are left out, and
    // perhaps every way of its form.
    const PositionSets sets = positionSets(lattices, texts.codepage, rarity);
    for (const Lattice& lattice : lattices)
      if (Lattice kept = keeping(lattice, sets.spelled(sets.of(lattice))); !kept.empty()) {
        forms_.push_back({shortest(kept), sets.of(kept), {}});
        lattices_.push_back(std::move(kept));
      }
    if (forms_.empty()) return;
    // The keys: for each form, the positions that its every way takes one of.
    std::vector<bool> key(sets.cost.size(), false);
    for (std::size_t f = 0; f < forms_.size(); ++f)
      for (const std::uint32_t p :
           keyOf(lattices_[f], 0, lattices_[f].last(), sets, forms_[f].sets))
        key[forms_[f].sets[p]] = true;
    if (bySubstrings(lattices)) {
      // The entry's folded text alone: its key stands for it, and each other position is
      // tested by substring search, the rarest first.
      std::vector<std::size_t> order;
      for (const std::size_t set : forms_[0].sets)
        if (!key[set]) order.push_back(set);
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return sets.cost[a] < sets.cost[b]; });
      for (const std::size_t set : order) others_.push_back(sets.spellings[set]);
    } else {
      // Forms in pinyin, whose positions may have hundreds of spellings each: every position is
      // tested by presence_, the rarest first when there are more than it tells apart.
      std::vector<bool> used(sets.cost.size(), false);  // by the forms kept, all spelled
      for (const Form& form : forms_)
        for (const std::size_t set : form.sets) used[set] = true;
      PresenceTest test = presenceTest(sets, used);
      presence_ = std::move(test.presence);
      for (std::size_t f = 0; f < forms_.size(); ++f)
        forms_[f].bits = edgeBits(lattices_[f], forms_[f].sets, test.bits);
    }
    inSomeLine_ = true;
    // A matcher asked only for marks walks no lines, and makes none of a walk's tables (some
    // 10 KB for the keys; 64 KB for the shift scan, 1.6 MB while it was made): a query of
    // thousands of words makes thousands of such matchers.
    if (walk != Walk::kNone)
      lines_.emplace(
          texts, rarity, sets.spellingsOf(key),
          Candidates::Search{.keyless = false, .presence = presence_.has_value(), .stop = stop},
          walk);
    if (poems) {
      // A match's most folded characters (one for each edge of its way), and the most before a
      // key.
      std::size_t reach = 0, back = 0;
      for (std::size_t f = 0; f < forms_.size(); ++f) {
        const Lattice& lattice = lattices_[f];
        const std::vector<std::size_t> most = longestTo(lattice);
        reach = std::max(reach, most.back());
        for (const Lattice::Edge& edge : lattice.edges)
          if (key[forms_[f].sets[edge.position]]) back = std::max(back, most[edge.from]);
      }
      cross_.emplace(texts, *poems, reach, back);
      marks_.emplace([this](const Line& line) { return startingIn(line); });
      // Where the keys are common enough that every line is a candidate, the stored characters
      // are read once by the shift scan instead, and only the lines where a match may start
      // before one of its ends are tested. Measured on large.txt, whole runs of eight queries:
      // entries whose keys stop the one-pass scan at fewer of the bytes took longer by the shift
      // scan, at 0.1% (chunfengbuduyumenguanwaichanghe) 2.3 times, at 2% (wo ai bei jing tian an
      // men shang tai yang) 1.15 times, though at 0.4% (xian fou you yuan yun) 0.7 times.
      const bool want = lines_ && lines_->everyLine();
      if (want) {
        std::vector<std::vector<std::size_t>> setsOf;
        for (const Form& form : forms_) setsOf.push_back(form.sets);
        scan_ = ShiftScan::make(texts, *poems, lattices_, setsOf, sets, stop);
      }
    }
  }

  std::optional<Hit> next() override {
    if (!lines_) return std::nullopt;
    if (scan_) return nextScanned();
    if (cross_) {
      const auto mayHold = [this](std::string_view bytes) {
        return !bytesTell_ || holdsAWay(bytes);
      };
      while (const std::optional<Line> line = cross_->nextTested(*lines_, mayHold))
        if (std::vector<Span> spans = startingIn(*line, true); !spans.empty())
          return Hit{*line, 0, {spans.front()}};
      return std::nullopt;
    }
    while (const std::optional<Line> line = lines_->next()) {
      // Most candidates are no hit. A line that lacks every spelling of one of a way's other
      // positions is none for it, and costs no conversion: for an entry of the commonest
      // characters, converting and folding every candidate took four times a whole ripgrep run.
      if (bytesTell_ && !holdsAWay(texts_.all().substr(line->start, line->end - line->start)))
        continue;
      // The others are folded whole, and only a hit character by character.
      if (firstMatch(lattices_, foldedLine(texts_, *line, false).text, 0).length == 0) continue;
      const Folded each = foldedLine(texts_, *line, true);
      const Match match = firstMatch(lattices_, each.text, 0);
      return Hit{*line,
                 0,
                 {match.length == 0 ? Span{line->start, line->start}
                                    : spanOf(each, match.at, match.length)}};
    }
    return std::nullopt;
  }

  std::vector<Span> marks(const Line& line) const override {
    std::vector<Span> spans;
    if (!inSomeLine_) return spans;
    if (cross_) return marks_->marks(*cross_, texts_, line);
    const Folded folded = foldedLine(texts_, line, true);
    for (Match m = firstMatch(lattices_, folded.text, 0); m.length != 0;
         m = firstMatch(lattices_, folded.text, m.at + m.length))
      spans.push_back(spanOf(folded, m.at, m.length));
    return spans;
  }

  std::optional<Measured> within(Span part) const override {
    if (!inSomeLine_) return std::nullopt;
    // Most titles of a common word's hit lines hold none of it (the author does): told from the
    // bytes, without converting them.
    const std::string_view bytes = texts_.all().substr(part.start, part.end - part.start);
    if (bytesTell_ && !holdsAWay(bytes)) return std::nullopt;
    // A title of hundreds of megabytes is folded a slice at a time; a match is at most reach()
    // characters, so that each slice is seen with the characters after it that one may run into.
    std::optional<Measured> found;
    const std::size_t keep = cross_ ? cross_->reach() - 1 : std::u32string::npos;
    foldInSlices(texts_, part, keep, [&](const Folded& folded, std::size_t first) {
      const Match m = firstMatch(lattices_, folded.text, 0, first);
      if (m.length != 0) found = Measured{0, spanOf(folded, m.at, m.length)};
      return found.has_value();
    });
    return found;
  }

 private:
  // What a line must hold to match one form of the entry (its lattice is in lattices_, at the same
  // place).
  struct Form {
    std::size_t shortest = 0;       // the fewest positions of a way
    std::vector<std::size_t> sets;  // the set of each of its positions
    EdgeBits bits;                  // what presence_ must tell held (none: not tested)
  };

  // Whether `text` may hold some way: a spelling of each of its positions, anywhere. A quick test
  // that no hit fails.
  bool holdsAWay(std::string_view text) const {
    // The folded text alone: each other position by substring search.
    if (!presence_) return holdsEach(text, others_);
    const std::uint64_t held = presence_->held(text);
    // Most lines lack a position that every way takes: told by one mask, where following the
    // lattice for every line of large.txt took half as long again as the whole search.
    // Each folded character is at least one stored byte, so a line too short for every way
    // holds none.
    for (std::size_t f = 0; f < forms_.size(); ++f) {
      const EdgeBits& bits = forms_[f].bits;
      const Lattice& lattice = lattices_[f];
      if (text.size() >= forms_[f].shortest && (held & bits.common) == bits.common &&
          (lattice.chain() || reaches(lattice, 0, lattice.last(), [&](std::uint32_t e) {
             return (held & bits.need[e]) == bits.need[e];
           })))
        return true;
    }
    return false;
  }

  // The next hit under the shift scan: at each end of a match it finds, the lines not yet tested
  // from the first that a match through that end may start in to the end's own.
  std::optional<Hit> nextScanned() {
    for (;;) {
      while (testing_) {
        const Line line = *testing_;
        testing_ =
            line.start < lastToTest_ ? std::optional(lineFrom(texts_, line.next)) : std::nullopt;
        scanned_ = line.next;
        if (std::vector<Span> spans = startingIn(line, true); !spans.empty())
          return Hit{line, 0, {spans.front()}};
      }
      const std::size_t at = scan_->nextEnd(scanned_);
      if (at == std::string_view::npos) return std::nullopt;
      const Line end = lineAt(texts_, at);
      // A match that ends there starts in that line unless some way was under way at the line
      // break before it: testing the lines before every end as well took 1.2 times as long for
      // an entry found in 24,737 poems (yi yi).
      testing_ = scan_->carried() ? cross_->firstReaching(end, cross_->reach() - 1, scanned_) : end;
      lastToTest_ = end.start;
    }
  }

  // The matches that start in `line`, left to right and not overlapping, each running on across
  // the line breaks of its body (only the first when `first`).
  std::vector<Span> startingIn(const Line& line, bool first = false) const {
    std::vector<Span> spans;
    const std::string_view all = texts_.all();
    // A window whose bytes lack some position of every way holds no match, and costs no
    // conversion of the line; nor does a slice's, of a long line.
    const auto mayHold = [&](std::size_t from, std::size_t to) {
      return !bytesTell_ || holdsAWay(all.substr(from, to - from));
    };
    if (!mayHold(line.start, cross_->windowEnd(line))) return spans;
    std::size_t resume = line.start;  // where the next match may start: the last one's end
    for (Span slice = cross_->sliceOf(line, line.start);;
         slice = cross_->sliceOf(line, slice.end)) {
      const bool whole = slice.start == line.start && slice.end == line.end;
      if (whole || mayHold(slice.start, cross_->windowEnd(line, slice))) {
        const Window plain = cross_->window(line, slice, false);
        // A match that starts in the slice ends within reach() characters of its last: the text
        // after is not looked at.
        const std::size_t within = plain.first + cross_->reach() - 1;
        if (plain.first != 0 &&
            firstMatch(lattices_, std::u32string_view(plain.folded.text).substr(0, within), 0,
                       plain.first)
                    .length != 0) {
          const Window each = cross_->window(line, slice, true);
          const std::u32string_view text = std::u32string_view(each.folded.text).substr(0, within);
          // Past the match of the slice before, which may run on into this one.
          std::size_t from = 0;
          while (from < each.first && each.folded.from[from].start < resume) ++from;
          for (Match m = firstMatch(lattices_, text, from, each.first); m.length != 0;
               m = firstMatch(lattices_, text, m.at + m.length, each.first)) {
            spans.push_back(spanOf(each.folded, m.at, m.length));
            if (first) return spans;
            resume = spans.back().end;
          }
        }
      }
      if (slice.end >= line.end) return spans;
    }
  }

  const Texts& texts_;
  // Whether a line's stored bytes tell which spellings it holds (Candidates::bytesTell()).
  bool bytesTell_;
  bool inSomeLine_ = false;        // false: the entry is in no line
  std::vector<Form> forms_;        // those that the code page can spell
  std::vector<Lattice> lattices_;  // their lattices, without the positions it can't spell
  // The spellings of each of the other positions of the entry's folded text, the rarest first,
  // when it is the only form.
  std::vector<std::vector<std::string>> others_;
  std::optional<Presence> presence_;
  std::optional<Candidates> lines_;  // none: the entry is in no line, or no line is walked
  // Given poems: their bodies' lines read as one, and the marks of their matches.
  mutable std::optional<CrossLines> cross_;
  mutable std::optional<CrossMarks> marks_;
  // Given poems and every line a candidate: the scan for the ends of matches, where the lines
  // not yet tested start, and the lines due to be tested.
  std::optional<ShiftScan> scan_;
  std::size_t scanned_ = 0;
  std::optional<Line> testing_;
  std::size_t lastToTest_ = 0;
};

}  // namespace

std::unique_ptr<Matcher> looseMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry, Walk walk, const PoemIndex* poems,
                                      const std::atomic<bool>* stop) {
  return std::make_unique<Loose>(texts, rarity, formsOf(entry), walk, poems, stop);
}

}  // namespace tessivar
