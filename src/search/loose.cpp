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
#include "search/folded_line.h"
#include "search/matcher.h"
#include "search/pattern.h"

namespace tessivar {
namespace {

// The stored bytes of the folded match [at, at + n) in `line`.
Span spanOf(const Folded& line, std::size_t at, std::size_t n) {
  return {line.from[at].start, line.from[at + n - 1].end};
}

class Loose : public Matcher {
 public:
  Loose(const Texts& texts, const Rarity& rarity, std::vector<Lattice> lattices) : texts_(texts) {
    // The first reading is the entry's folded text. A U+FFFD stands for bytes that were not text:
    // such an entry is in no line. Nor is an entry that folds to nothing, or one that holds a
    // line break: a match never spans two lines.
    const Lattice& letters = lattices.front();
    if (letters.edges.empty() ||
        std::any_of(letters.positions.begin(), letters.positions.end(), [](const auto& p) {
          return p[0] == U'\uFFFD' || p[0] == U'\r' || p[0] == U'\n';
        }))
      return;
    // Each distinct position of every reading, with its spellings and how common they are. A
    // position with no spelling in the code page is in no line: its edges are left out, and
    // perhaps every way of its reading.
    PositionSets sets = positionSets(lattices, texts.codepage, rarity);
    const bool pinyin = lattices.size() > 1;
    for (const Lattice& lattice : lattices) {
      const std::vector<std::size_t> of = sets.of(lattice);
      std::vector<bool> spelled(of.size());
      for (std::size_t p = 0; p < of.size(); ++p) spelled[p] = !sets.spellings[of[p]].empty();
      Lattice kept = keeping(lattice, spelled);
      if (kept.empty()) continue;
      Reading reading;
      reading.shortest = shortest(kept);
      reading.sets = sets.of(kept);
      readings_.push_back(std::move(reading));
      lattices_.push_back(std::move(kept));
    }
    if (readings_.empty()) return;
    // The keys: for each reading, the positions that its every way takes one of, as rare as can
    // be together.
    std::vector<bool> key(sets.cost.size(), false);
    for (std::size_t r = 0; r < readings_.size(); ++r) {
      const Reading& reading = readings_[r];
      std::vector<std::uint64_t> cost;
      for (const std::size_t set : reading.sets) cost.push_back(sets.cost[set]);
      for (const std::uint32_t p : cheapestCut(lattices_[r], 0, lattices_[r].last(), cost))
        key[reading.sets[p]] = true;
    }
    if (!pinyin) {
      // The entry's folded text alone: its key stands for it, and each other position is
      // tested by substring search, the rarest first.
      std::vector<std::size_t> order;
      for (const std::size_t set : readings_[0].sets)
        if (!key[set]) order.push_back(set);
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return sets.cost[a] < sets.cost[b]; });
      for (const std::size_t set : order) others_.push_back(sets.spellings[set]);
    } else {
      // Readings in pinyin, whose positions may have hundreds of spellings each: every position
      // is tested by presence_, the rarest first when there are more than it tells apart.
      std::vector<bool> used(sets.cost.size(), false);  // by the readings kept, all spelled
      for (const Reading& reading : readings_)
        for (const std::size_t set : reading.sets) used[set] = true;
      std::vector<std::size_t> order;
      const std::vector<std::uint64_t> bit = presenceBits(sets.cost, used, order);
      std::vector<std::vector<std::string>> tested;
      for (const std::size_t k : order) tested.push_back(sets.spellings[k]);
      presence_.emplace(tested);
      for (std::size_t r = 0; r < readings_.size(); ++r) {
        Reading& reading = readings_[r];
        for (const Lattice::Edge& edge : lattices_[r].edges)
          reading.need.push_back(bit[reading.sets[edge.position]]);
        for (const std::uint32_t e : needed(lattices_[r])) reading.common |= reading.need[e];
      }
    }
    std::vector<std::vector<std::string>> scanned;
    for (std::size_t k = 0; k < key.size(); ++k)
      if (key[k]) scanned.push_back(std::move(sets.spellings[k]));
    scan_.emplace(std::move(scanned), rarity, texts.codepage);
    // A common syllable has hundreds of characters, and the one-pass scan then stops at most
    // lines: every line is tested by presence_ instead.
    everyLine_ = testsEveryLine(texts, *scan_, presence_.has_value());
  }

  std::optional<Hit> next() override {
    const std::string_view all = texts_.all();
    while (scan_) {
      const std::optional<Line> candidate = nextCandidate(texts_, *scan_, everyLine_, from_);
      if (!candidate) break;
      const Line& line = *candidate;
      // Most candidates are no hit. A line that lacks every spelling of one of a way's other
      // positions is none for it, and costs no conversion: for an entry of the commonest
      // characters, converting and folding every candidate took four times a whole ripgrep run.
      if (texts_.codepage.spellsOnce() && !holdsAWay(all.substr(line.start, line.end - line.start)))
        continue;
      // The others are folded whole, and only a hit character by character.
      if (firstMatch(lattices_, foldedLine(texts_, line, false).text, 0).length == 0) continue;
      const Folded each = foldedLine(texts_, line, true);
      const Match match = firstMatch(lattices_, each.text, 0);
      return Hit{line,
                 0,
                 {match.length == 0 ? Span{line.start, line.start}
                                    : spanOf(each, match.at, match.length)}};
    }
    from_ = all.size();
    return std::nullopt;
  }

  std::vector<Span> marks(const Line& line) const override {
    std::vector<Span> spans;
    if (!scan_) return spans;
    const Folded folded = foldedLine(texts_, line, true);
    for (Match m = firstMatch(lattices_, folded.text, 0); m.length != 0;
         m = firstMatch(lattices_, folded.text, m.at + m.length))
      spans.push_back(spanOf(folded, m.at, m.length));
    return spans;
  }

 private:
  // What a line must hold to match one reading of the entry (its graph is in lattices_, at the
  // same place).
  struct Reading {
    std::size_t shortest = 0;         // the fewest positions of a way
    std::vector<std::size_t> sets;    // the set of each of its positions
    std::vector<std::uint64_t> need;  // the bit of presence_ of each edge (0: not tested)
    std::uint64_t common = 0;         // those of the edges that every way takes
  };

  // Whether `text` may hold some way: a spelling of each of its positions, anywhere. A quick test
  // that no hit fails.
  bool holdsAWay(std::string_view text) const {
    if (!presence_) {
      // The folded text alone: each other position by substring search.
      for (const std::vector<std::string>& spellings : others_)
        if (std::none_of(spellings.begin(), spellings.end(), [&](const std::string& s) {
              return text.find(s) != std::string_view::npos;
            }))
          return false;
      return true;
    }
    const std::uint64_t held = presence_->held(text);
    // Most lines lack a position that every way takes: told by one mask, where following the
    // graph for every line of large.txt took half as long again as the whole search.
    // Each folded character is at least one stored byte, so a line too short for every way
    // holds none.
    for (std::size_t r = 0; r < readings_.size(); ++r) {
      const Reading& reading = readings_[r];
      const Lattice& lattice = lattices_[r];
      if (text.size() >= reading.shortest && (held & reading.common) == reading.common &&
          (lattice.chain() || reaches(lattice, 0, lattice.last(), [&](std::uint32_t e) {
             return (held & reading.need[e]) == reading.need[e];
           })))
        return true;
    }
    return false;
  }

  const Texts& texts_;
  std::vector<Reading> readings_;  // those that the code page can spell
  std::vector<Lattice> lattices_;  // their graphs, without the positions it can't spell
  // The spellings of each of the other positions of the entry's folded text, the rarest first,
  // when it is the only reading.
  std::vector<std::vector<std::string>> others_;
  std::optional<Presence> presence_;
  bool everyLine_ = false;       // every line is a candidate, not only those with a key
  std::optional<KeyScan> scan_;  // for the keys; none: the entry is in no line
  std::size_t from_ = 0;         // where the next hit is looked for: a line start
};

}  // namespace

std::unique_ptr<Matcher> looseMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry) {
  return std::make_unique<Loose>(texts, rarity, latticesOf(entry));
}

}  // namespace tessivar
