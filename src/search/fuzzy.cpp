// Fuzzy search: a line is a hit when a stretch of its folded text (fold.h) is within a few edits
// of the folded entry, or of one of the ways to read it as pinyin (pinyin.h, graph/lattice.h),
// each syllable one position, with the differences allowed for the fewest positions of a way.
//
// Each reading is cut, at nodes that its every way passes, into one piece more than the
// differences allowed: no match can touch every piece, so each match holds some piece of its
// way as it stands (the pigeonhole). Candidates are the lines that hold a spelling of some
// piece's key (positions that each of its ways takes one of, as rare as can be), found for every
// piece in one pass over the text; a candidate that holds too few of a way's positions, or no
// piece whole, is passed over before it is converted; the others are folded and measured by
// nearest(). A reading in pinyin with too few such nodes to cut has every line tested. The text
// is never copied or folded whole.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "fold/fold.h"
#include "platform/codepage.h"
#include "search/distance.h"
#include "search/folded_line.h"
#include "search/matcher.h"
#include "search/pattern.h"

namespace tessivar {
namespace {

// What stands in the entry for U+FFFD: a value that no character folds to, so it matches none.
constexpr char32_t kNoCharacter = kDropped + 1;

class Fuzzy : public Matcher {
 public:
  Fuzzy(const Texts& texts, const Rarity& rarity, std::vector<Lattice> lattices,
        std::optional<unsigned> asked)
      : texts_(texts) {
    // The first reading is the entry's folded text. An entry that folds to nothing is in no line,
    // nor is one that holds a line break: a match never spans two lines.
    const Lattice& letters = lattices.front();
    if (letters.edges.empty() ||
        std::any_of(letters.positions.begin(), letters.positions.end(),
                    [](const auto& p) { return p[0] == U'\r' || p[0] == U'\n'; }))
      return;
    // With readings in pinyin, whose positions may have hundreds of spellings, every reading is
    // tested by presence_; the entry's folded text alone, by substring search.
    const bool bySpellings = lattices.size() == 1;
    // Each distinct position of every reading, numbered once, with its spellings and how common
    // they are; and, with readings in pinyin, its bit of presence_, the rarest first.
    const PositionSets sets = positionSets(lattices, texts.codepage, rarity);
    const std::vector<std::vector<std::string>>& spellings = sets.spellings;
    std::vector<std::size_t> order;
    std::vector<std::uint64_t> bits;
    if (!bySpellings) {
      std::vector<bool> spelled(spellings.size());
      for (std::size_t k = 0; k < spellings.size(); ++k) spelled[k] = !spellings[k].empty();
      bits = presenceBits(sets.cost, spelled, order);
    }
    std::vector<std::vector<std::string>> keys;  // the spellings of each piece's key positions
    std::unordered_set<std::size_t> keyed;       // and which positions those are, each once
    bool everyLine = false;
    for (Lattice& lattice : lattices) {
      const std::vector<std::size_t> set = sets.of(lattice);  // of each position
      Reading reading;
      const std::size_t n = shortest(lattice);
      reading.most = fuzzyBudget(n, asked);
      reading.shortest = n;
      std::vector<std::uint64_t> cost;
      for (const std::size_t s : set) cost.push_back(sets.cost[s]);
      const auto spelled = [&](std::uint32_t position) {
        return !spellings[set[position]].empty();
      };
      if (!bySpellings)
        for (const Lattice::Edge& edge : lattice.edges) {
          reading.need.push_back(bits[set[edge.position]]);
          reading.spelled.push_back(spelled(edge.position));
        }
      if (!bySpellings)
        for (const std::uint32_t e : needed(lattice)) reading.common |= reading.need[e];
      // The pieces: stretches between nodes that every way passes, one more than the differences
      // allowed, as even as can be. A graph with too few such nodes has no pieces, and every line
      // is tested.
      const std::vector<std::uint32_t> narrow = narrows(lattice);
      const std::size_t units = narrow.size() - 1, count = reading.most + 1;
      reading.cut = units >= count;
      for (std::size_t k = 0; k < count && reading.cut; ++k) {
        // The first units % count pieces a stretch longer.
        const std::size_t first = k * (units / count) + std::min(k, units % count);
        const std::size_t last = first + units / count + (k < units % count ? 1 : 0);
        Piece piece{narrow[first], narrow[last], {}, 0};
        // A piece with no way that the code page can spell is in no line as it stands.
        if (!reaches(lattice, piece.from, piece.to,
                     [&](std::uint32_t e) { return spelled(lattice.edges[e].position); }))
          continue;
        // Its key: positions that each of its ways takes one of, as rare as can be together
        // (those that can't be spelled are in no such way as it stands).
        std::vector<std::uint32_t> cut = cheapestCut(lattice, piece.from, piece.to, cost);
        std::erase_if(cut, [&](std::uint32_t p) { return !spelled(p); });
        for (const std::uint32_t p : cut)
          if (keyed.insert(set[p]).second) keys.push_back(spellings[set[p]]);
        if (bySpellings) {
          // A chain: its positions, the key first.
          std::vector<std::uint32_t> positions = cut;
          std::vector<bool> taken(lattice.positions.size(), false);
          for (const std::uint32_t p : cut) taken[p] = true;
          for (std::uint32_t e = lattice.out[piece.from]; e < lattice.out[piece.to]; ++e)
            if (const std::uint32_t p = lattice.edges[e].position; !taken[p]) {
              taken[p] = true;
              positions.push_back(p);
            }
          for (const std::uint32_t p : positions) piece.characters.push_back(spellings[set[p]]);
        }
        if (!bySpellings)
          for (std::uint32_t e = lattice.out[piece.from]; e < lattice.out[piece.to]; ++e)
            piece.need |= reading.need[e];
        reading.pieces.push_back(std::move(piece));
      }
      // A reading cut into pieces none of which the code page can spell is in no line.
      if (reading.cut && reading.pieces.empty()) continue;
      if (!reading.cut) everyLine = true;
      reading.lattice = std::move(lattice);
      readings_.push_back(std::move(reading));
    }
    if (readings_.empty()) return;
    if (!order.empty()) {
      std::vector<std::vector<std::string>> tested;
      for (const std::size_t k : order) tested.push_back(spellings[k]);
      presence_.emplace(tested);
    }
    scan_.emplace(std::move(keys), rarity, texts.codepage);
    // A common syllable has hundreds of characters, and the one-pass scan then stops at most
    // lines: every line is tested instead.
    everyLine_ = everyLine || testsEveryLine(texts, *scan_, presence_.has_value());
  }

  std::optional<Hit> next() override {
    const std::string_view all = texts_.all();
    while (scan_) {
      const std::optional<Line> candidate = nextCandidate(texts_, *scan_, everyLine_, from_);
      if (!candidate) break;
      const Line& line = *candidate;
      const std::string_view text = all.substr(line.start, line.end - line.start);
      // Each folded character is at least one stored byte: a line too short for the nearest
      // possible match, or without any piece whole, is no hit and costs no conversion.
      if (!mayHold(text)) continue;
      const std::optional<Nearest> near = nearestWay(foldedLine(texts_, line, false).text);
      if (!near) continue;
      return Hit{line, near->cost, marks(line)};
    }
    from_ = all.size();
    return std::nullopt;
  }

  std::vector<Span> marks(const Line& line) const override {
    if (!scan_) return {};
    const Folded folded = foldedLine(texts_, line, true);
    const std::optional<Nearest> near = nearestWay(folded.text);
    if (!near) return {};
    return {{folded.from[near->start].start, folded.from[near->end - 1].end}};
  }

 private:
  // A stretch of a reading between two nodes that every way passes: a match holds some piece of
  // its way as it stands. Of the entry's folded text alone, the spellings of each of the piece's
  // positions, its key first.
  struct Piece {
    std::uint32_t from, to;
    std::vector<std::vector<std::string>> characters;
    std::uint64_t need = 0;  // the bits of presence_ of its edges
  };

  struct Reading {
    Lattice lattice;
    std::size_t shortest = 0;   // the fewest positions of a way
    unsigned most = 0;          // the differences allowed: by the shortest way
    bool cut = false;           // whether it is cut into pieces (else every line is tested)
    std::vector<Piece> pieces;  // those that the code page can spell
    // Tested by presence_ (readings in pinyin): the bit of presence_ of each edge (0: not
    // tested), and whether the code page spells its position at all.
    std::vector<std::uint64_t> need;
    std::vector<bool> spelled;
    std::uint64_t common = 0;  // the bits of the edges that every way takes
  };

  // Whether `text` (a line's stored bytes) may hold a match of some reading: long enough for it,
  // holding some spelling of all but `most` positions of one of its ways, and of each position
  // of one of its pieces, anywhere: a quick test that no hit fails.
  bool mayHold(std::string_view text) const {
    const bool test = texts_.codepage.spellsOnce();
    const std::uint64_t held = test && presence_ ? presence_->held(text) : 0;
    return std::any_of(readings_.begin(), readings_.end(), [&](const Reading& reading) {
      if (text.size() + reading.most < reading.shortest) return false;
      if (!test) return true;
      const Lattice& lattice = reading.lattice;
      const auto holds = [&](std::uint32_t e) {
        return reading.spelled[e] && (held & reading.need[e]) == reading.need[e];
      };
      if (presence_) {
        // A match within `most` differences takes all but `most` positions of its way as they
        // stand, and the line holds those: told first of the positions that every way takes
        // (each distinct bit at least one), then, of a graph that is more than a chain, of every
        // way. Most lines pass for an entry of common syllables, and following the graph for
        // each took half as long again as the whole search.
        if (static_cast<unsigned>(std::popcount(reading.common & ~held)) > reading.most ||
            (!lattice.chain() && fewestRefused(lattice, holds) > reading.most))
          return false;
        if (!reading.cut) return true;
      }
      return std::any_of(reading.pieces.begin(), reading.pieces.end(), [&](const Piece& piece) {
        // A piece of a chain holds all its positions, which the code page spells.
        if (presence_)
          return lattice.chain() ? (held & piece.need) == piece.need
                                 : reaches(lattice, piece.from, piece.to, holds);
        return std::all_of(piece.characters.begin(), piece.characters.end(),
                           [&](const std::vector<std::string>& spellings) {
                             return std::any_of(spellings.begin(), spellings.end(),
                                                [&](const std::string& s) {
                                                  return text.find(s) != std::string_view::npos;
                                                });
                           });
      });
    });
  }

  // The nearest stretch of `text` to any reading within its budget: the least cost, then the
  // first start, then the longest.
  std::optional<Nearest> nearestWay(std::u32string_view text) const {
    std::optional<Nearest> best;
    for (const Reading& reading : readings_) {
      const std::optional<Nearest> near = nearest(reading.lattice, text, reading.most);
      if (near &&
          (!best || near->cost < best->cost ||
           (near->cost == best->cost &&
            (near->start < best->start || (near->start == best->start && near->end > best->end)))))
        best = near;
    }
    return best;
  }

  const Texts& texts_;
  std::vector<Reading> readings_;  // those that may be in some line
  std::optional<Presence> presence_;
  std::optional<KeyScan> scan_;  // for each piece's key positions; none: the entry is in no line
  bool everyLine_ = false;       // every line is a candidate, not only those with a key
  std::size_t from_ = 0;         // where the next hit is looked for: a line start
};

}  // namespace

unsigned fuzzyBudget(std::size_t length, std::optional<unsigned> asked) {
  if (length == 0) return 0;
  const std::size_t most = (length + 1) / 2 - 1;
  constexpr std::size_t kMost = 9;  // as many as --fuzzy=N allows
  return static_cast<unsigned>(
      std::min<std::size_t>(asked ? *asked : std::min(length / 5, kMost), most));
}

std::unique_ptr<Matcher> fuzzyMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry, std::optional<unsigned> asked) {
  std::vector<Lattice> lattices = latticesOf(entry);
  for (Lattice& lattice : lattices)
    for (std::u32string& position : lattice.positions)
      if (position == U"\uFFFD") position = kNoCharacter;
  return std::make_unique<Fuzzy>(texts, rarity, std::move(lattices), asked);
}

}  // namespace tessivar
