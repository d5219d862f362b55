// Fuzzy search: a line is a hit when a stretch of its folded text (fold.h) is within a few edits
// of the folded entry.
//
// The entry is cut into one piece more than the differences allowed: no match can touch every
// piece, so each match holds some piece as it stands (the pigeonhole). Candidates are the lines
// that hold a spelling of some piece's rarest character, found for every piece in one pass over
// the text; a candidate that does not hold each character of at least one piece is passed over
// before it is converted; the others are folded and measured by nearest(). The text is never
// copied or folded whole.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "fold/fold.h"
#include "platform/codepage.h"
#include "search/distance.h"
#include "search/folded_line.h"
#include "search/matcher.h"

namespace tessivar {
namespace {

// What stands in the entry for U+FFFD: a value that no character folds to, so it matches none.
constexpr char32_t kNoCharacter = kDropped + 1;

// Every spelling in the code page of the characters that fold to `c`; empty when none has one.
std::vector<std::string> spellingsOf(const Codepage& codepage, char32_t c) {
  std::vector<std::string> out;
  if (c == kNoCharacter) return out;
  for (const char32_t each : unfolded(c))
    if (std::optional<std::string> spelled = codepage.encode(utf8Of(each)))
      out.push_back(std::move(*spelled));
  return out;
}

// How common a character's spellings are in the text, by their rarest bytes.
std::uint64_t commonness(const std::vector<std::string>& spellings, const Rarity& rarity) {
  std::uint64_t sum = 0;
  for (const std::string& spelled : spellings) {
    std::uint32_t rarest = UINT32_MAX;
    for (const char b : spelled)
      rarest = std::min(rarest, rarity.counts[static_cast<unsigned char>(b)]);
    sum += rarest;
  }
  return sum;
}

class Fuzzy : public Matcher {
 public:
  Fuzzy(const Texts& texts, const Rarity& rarity, std::u32string wanted, unsigned most)
      : texts_(texts), wanted_(std::move(wanted)), most_(most) {
    // An entry that folds to nothing is in no line, nor is one that holds a line break: a match
    // never spans two lines.
    if (wanted_.empty() || wanted_.find_first_of(U"\r\n") != std::u32string::npos) return;
    const std::size_t n = wanted_.size(), count = most_ + 1;
    std::vector<std::string_view> keys;
    std::unordered_set<std::string_view> seen;
    for (std::size_t k = 0; k < count; ++k) {
      // Pieces as even as can be: the first n % count of them a character longer.
      const std::size_t first = k * (n / count) + std::min(k, n % count);
      const std::size_t last = first + n / count + (k < n % count ? 1 : 0);
      Piece piece;
      std::uint64_t least = UINT64_MAX;
      std::size_t key = 0;
      bool spelled = true;
      for (std::size_t i = first; i < last && spelled; ++i) {
        std::vector<std::string> spellings = spellingsOf(texts.codepage, wanted_[i]);
        // A piece with a character that the code page can't spell is in no line as it stands.
        if (spellings.empty()) spelled = false;
        const std::uint64_t cost = commonness(spellings, rarity);
        if (cost < least) {
          least = cost;
          key = piece.characters.size();
        }
        piece.characters.push_back(std::move(spellings));
      }
      if (!spelled) continue;
      std::swap(piece.characters.front(), piece.characters[key]);
      pieces_.push_back(std::move(piece));
    }
    for (const Piece& piece : pieces_)
      for (const std::string& spelled : piece.characters.front())
        if (seen.insert(spelled).second) keys.push_back(spelled);
    if (!keys.empty()) needles_ = prepareAll(std::move(keys), rarity, texts.codepage);
  }

  std::optional<Hit> next() override {
    const std::string_view all = texts_.all();
    while (needles_ && from_ < all.size()) {
      const std::size_t at = findAny(all, *needles_, from_).at;
      if (at == std::string_view::npos) break;
      const Line line = lineAt(texts_, at);
      from_ = line.next;
      const std::string_view text = all.substr(line.start, line.end - line.start);
      // Each folded character is at least one stored byte: a line too short for the nearest
      // possible match, or without any piece whole, is no hit and costs no conversion.
      if (text.size() + most_ < wanted_.size() ||
          (texts_.codepage.spellsOnce() && !holdsAPiece(text)))
        continue;
      const std::optional<Nearest> near =
          nearest(wanted_, foldedLine(texts_, line, false).text, most_);
      if (!near) continue;
      return Hit{line, near->cost, marks(line)};
    }
    from_ = all.size();
    return std::nullopt;
  }

  std::vector<Span> marks(const Line& line) const override {
    if (!needles_) return {};
    const Folded folded = foldedLine(texts_, line, true);
    const std::optional<Nearest> near = nearest(wanted_, folded.text, most_);
    if (!near) return {};
    return {{folded.from[near->start].start, folded.from[near->end - 1].end}};
  }

 private:
  // The spellings of each of a piece's characters, its rarest first.
  struct Piece {
    std::vector<std::vector<std::string>> characters;
  };

  // Whether `text` holds some spelling of each character of some piece, anywhere: a quick test
  // that no hit fails.
  bool holdsAPiece(std::string_view text) const {
    return std::any_of(pieces_.begin(), pieces_.end(), [&](const Piece& piece) {
      return std::all_of(piece.characters.begin(), piece.characters.end(),
                         [&](const std::vector<std::string>& spellings) {
                           return std::any_of(spellings.begin(), spellings.end(),
                                              [&](const std::string& s) {
                                                return text.find(s) != std::string_view::npos;
                                              });
                         });
    });
  }

  const Texts& texts_;
  std::u32string wanted_;
  unsigned most_;
  std::vector<Piece> pieces_;       // those that the code page can spell
  std::optional<Needles> needles_;  // the pieces' rarest characters; none: the entry is in no line
  std::size_t from_ = 0;            // where the next hit is looked for: a line start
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
  std::u32string wanted = folded(entry);
  std::replace(wanted.begin(), wanted.end(), U'\uFFFD', kNoCharacter);
  const unsigned most = fuzzyBudget(wanted.size(), asked);
  return std::make_unique<Fuzzy>(texts, rarity, std::move(wanted), most);
}

}  // namespace tessivar
