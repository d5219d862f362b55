// Fuzzy search: a line is a hit when a stretch of its folded text (fold.h) is within a few edits
// of the folded entry, or of one of the ways to read it as pinyin (pinyin.h, search/pattern.h),
// each syllable one position, with the differences allowed for its number of positions.
//
// The entry is cut into one piece more than the differences allowed: no match can touch every
// piece, so each match holds some piece as it stands (the pigeonhole). Candidates are the lines
// that hold a spelling of some piece's rarest character, found for every piece in one pass over
// the text, for every way; a candidate that does not hold each position of at least one piece of
// some way is passed over before it is converted; the others are folded and measured by
// nearest(). The text is never copied or folded whole.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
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
  Fuzzy(const Texts& texts, const Rarity& rarity, std::vector<Pattern> patterns,
        std::optional<unsigned> asked)
      : texts_(texts) {
    // The first way is the entry's folded text. An entry that folds to nothing is in no line,
    // nor is one that holds a line break: a match never spans two lines.
    const Pattern& letters = patterns.front();
    if (letters.empty() || std::any_of(letters.begin(), letters.end(), [](const auto& p) {
          return p[0] == U'\r' || p[0] == U'\n';
        }))
      return;
    std::map<std::u32string, std::size_t> numbered;  // each position, for its spellings
    std::vector<std::vector<std::string>> spellings;
    std::map<std::size_t, std::size_t> bits;  // of presence_, by position
    std::vector<std::vector<std::string>> tested;
    std::vector<std::vector<std::string>> keys;  // each piece's rarest position's spellings
    std::unordered_set<std::size_t> keyed;       // and which position that is, each once
    for (std::size_t w = 0; w < patterns.size(); ++w) {
      Way way;
      way.pattern = std::move(patterns[w]);
      // With ways in pinyin, whose positions may have hundreds of spellings, every way is tested
      // by presence_; the entry's folded text alone, by substring search.
      way.bySpellings = patterns.size() == 1;
      const std::size_t n = way.pattern.size();
      way.most = fuzzyBudget(n, asked);
      const std::size_t count = way.most + 1;
      for (std::size_t k = 0; k < count; ++k) {
        // Pieces as even as can be: the first n % count of them a position longer.
        const std::size_t first = k * (n / count) + std::min(k, n % count);
        const std::size_t last = first + n / count + (k < n % count ? 1 : 0);
        Piece piece;
        std::uint64_t least = UINT64_MAX;
        std::size_t key = 0;
        bool spelled = true;
        std::vector<std::size_t> positions;
        for (std::size_t i = first; i < last && spelled; ++i) {
          const auto [at, added] = numbered.emplace(way.pattern[i], spellings.size());
          if (added) spellings.push_back(spellingsOf(texts.codepage, way.pattern[i]));
          // A piece with a position that the code page can't spell is in no line as it stands.
          if (spellings[at->second].empty()) spelled = false;
          const std::uint64_t cost = commonness(spellings[at->second], rarity);
          if (cost < least) {
            least = cost;
            key = positions.size();
          }
          positions.push_back(at->second);
        }
        if (!spelled) continue;
        std::swap(positions.front(), positions[key]);
        for (const std::size_t p : positions) {
          if (way.bySpellings) {
            piece.characters.push_back(spellings[p]);
            continue;
          }
          const auto [at, added] = bits.emplace(p, tested.size());
          if (added) tested.push_back(spellings[p]);
          piece.need |= Presence::bit(at->second);
        }
        if (keyed.insert(positions.front()).second) keys.push_back(spellings[positions.front()]);
        way.pieces.push_back(std::move(piece));
      }
      if (!way.bySpellings) {
        for (const std::u32string& position : way.pattern) {
          const auto [at, added] = numbered.emplace(position, spellings.size());
          if (added) spellings.push_back(spellingsOf(texts.codepage, position));
          if (spellings[at->second].empty()) continue;
          const auto [bit, fresh] = bits.emplace(at->second, tested.size());
          if (fresh) tested.push_back(spellings[at->second]);
          way.need |= Presence::bit(bit->second);
        }
        const auto count = static_cast<unsigned>(std::popcount(way.need));
        way.enough = count > way.most ? count - way.most : 0;
      }
      ways_.push_back(std::move(way));
    }
    if (!tested.empty()) presence_.emplace(tested);
    if (!keys.empty()) scan_.emplace(std::move(keys), rarity, texts.codepage);
    // A common syllable has hundreds of characters, and the one-pass scan then stops at most
    // lines: every line is tested instead.
    everyLine_ = scan_ && testsEveryLine(texts, *scan_, presence_.has_value());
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
  // The spellings of each of a piece's positions, its rarest first (the entry's folded text);
  // or the sets of presence_ that the piece's positions are (a way of pinyin).
  struct Piece {
    std::vector<std::vector<std::string>> characters;
    std::uint64_t need = 0;
  };

  struct Way {
    Pattern pattern;
    bool bySpellings = false;   // tested by its pieces' spellings, not by presence_
    unsigned most = 0;          // the differences allowed
    std::vector<Piece> pieces;  // those that the code page can spell
    // Tested by presence_: the sets of presence_ of its positions, and how many of them a line
    // must hold. A match within `most` differences leaves at most `most` positions unmatched,
    // so it holds all but `most` of the distinct ones: a line that holds fewer is passed over,
    // where holding a piece lets through most lines for an entry of common syllables.
    std::uint64_t need = 0;
    unsigned enough = 0;
  };

  // Whether `text` (a line's stored bytes) may hold a match of some way: long enough for it,
  // and holding some spelling of each position of one of its pieces, anywhere: a quick test that
  // no hit fails.
  bool mayHold(std::string_view text) const {
    const bool test = texts_.codepage.spellsOnce();
    const std::uint64_t held = test && presence_ ? presence_->held(text) : 0;
    return std::any_of(ways_.begin(), ways_.end(), [&](const Way& way) {
      if (text.size() + way.most < way.pattern.size()) return false;
      if (!test) return true;
      if (static_cast<unsigned>(std::popcount(held & way.need)) < way.enough) return false;
      return std::any_of(way.pieces.begin(), way.pieces.end(), [&](const Piece& piece) {
        return (held & piece.need) == piece.need &&
               std::all_of(piece.characters.begin(), piece.characters.end(),
                           [&](const std::vector<std::string>& spellings) {
                             return std::any_of(spellings.begin(), spellings.end(),
                                                [&](const std::string& s) {
                                                  return text.find(s) != std::string_view::npos;
                                                });
                           });
      });
    });
  }

  // The nearest stretch of `text` to any way within its budget: the least cost, then the first
  // start, then the longest.
  std::optional<Nearest> nearestWay(std::u32string_view text) const {
    std::optional<Nearest> best;
    for (const Way& way : ways_) {
      if (way.pieces.empty()) continue;
      const std::optional<Nearest> near = nearest(way.pattern, text, way.most);
      if (near &&
          (!best || near->cost < best->cost ||
           (near->cost == best->cost &&
            (near->start < best->start || (near->start == best->start && near->end > best->end)))))
        best = near;
    }
    return best;
  }

  const Texts& texts_;
  std::vector<Way> ways_;
  std::optional<Presence> presence_;
  std::optional<KeyScan> scan_;  // for each piece's rarest position; none: the entry is in no line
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
  std::vector<Pattern> patterns = patternsOf(entry);
  for (Pattern& pattern : patterns)
    for (std::u32string& position : pattern)
      if (position == U"\uFFFD") position = kNoCharacter;
  return std::make_unique<Fuzzy>(texts, rarity, std::move(patterns), asked);
}

}  // namespace tessivar
