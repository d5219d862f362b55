// Loose search: a line is a hit when its folded text (fold.h) holds the folded entry, or, for an
// entry in pinyin, one of the ways to read it (pinyin.h, search/pattern.h).
//
// Candidates are the lines that hold some spelling of one of each way's positions, the one whose
// spellings are rarest in the text; each candidate's text is folded and compared. The text is
// never copied or folded whole.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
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
  Loose(const Texts& texts, const Rarity& rarity, std::vector<Pattern> patterns) : texts_(texts) {
    // The first way is the entry's folded text. A U+FFFD stands for bytes that were not text:
    // such an entry is in no line. Nor is an entry that folds to nothing, or one that holds a
    // line break: a match never spans two lines.
    const Pattern& letters = patterns.front();
    if (letters.empty() || std::any_of(letters.begin(), letters.end(), [](const auto& p) {
          return p[0] == U'\uFFFD' || p[0] == U'\r' || p[0] == U'\n';
        }))
      return;
    // Each distinct position of every way, with its spellings and how common they are.
    struct Set {
      std::vector<std::string> spellings;
      std::uint64_t cost = 0;
    };
    std::vector<Set> sets;
    std::map<std::u32string, std::size_t> numbered;
    std::vector<std::vector<std::size_t>> members;  // of each way that the code page can spell
    for (std::size_t w = 0; w < patterns.size(); ++w) {
      std::vector<std::size_t> each;
      bool spelled = true;
      for (const std::u32string& position : patterns[w]) {
        const auto [at, added] = numbered.emplace(position, sets.size());
        if (added) {
          Set set{spellingsOf(texts.codepage, position), 0};
          set.cost = commonness(set.spellings, rarity);
          sets.push_back(std::move(set));
        }
        // A position with no spelling in the code page is in no line, nor is the way.
        if (sets[at->second].spellings.empty()) spelled = false;
        if (std::find(each.begin(), each.end(), at->second) == each.end())
          each.push_back(at->second);
      }
      if (!spelled) continue;
      Way way;
      way.pattern = std::move(patterns[w]);
      way.letters = w == 0;
      ways_.push_back(std::move(way));
      members.push_back(std::move(each));
    }
    if (ways_.empty()) return;
    // The keys: positions that every way has one of, as rare as can be together (the greedy
    // cover, by cost for each way newly covered). The ways of pinyin often share most positions:
    // a key for each way on its own made a scan of hundreds of needles.
    std::vector<bool> key(sets.size(), false), covered(ways_.size(), false);
    for (std::size_t left = ways_.size(); left > 0;) {
      std::size_t best = sets.size(), bestCover = 0;
      for (std::size_t k = 0; k < sets.size(); ++k) {
        std::size_t cover = 0;
        for (std::size_t w = 0; w < ways_.size(); ++w)
          if (!covered[w] && std::find(members[w].begin(), members[w].end(), k) != members[w].end())
            ++cover;
        if (cover != 0 &&
            (best == sets.size() || sets[k].cost * bestCover < sets[best].cost * cover))
          best = k, bestCover = cover;
      }
      key[best] = true;
      for (std::size_t w = 0; w < ways_.size(); ++w)
        if (!covered[w] &&
            std::find(members[w].begin(), members[w].end(), best) != members[w].end()) {
          covered[w] = true;
          --left;
        }
    }
    std::map<std::size_t, std::size_t> bits;  // of presence_, by set
    std::vector<std::vector<std::string>> tested;
    for (std::size_t w = 0; w < ways_.size(); ++w) {
      Way& way = ways_[w];
      // The way's rarest key stands for it; each other position is tested, the rarest first.
      std::vector<std::size_t> order = members[w];
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(!key[a], sets[a].cost) < std::pair(!key[b], sets[b].cost);
      });
      for (std::size_t r = 1; r < order.size(); ++r) {
        if (way.letters) {
          way.others.push_back(sets[order[r]].spellings);
          continue;
        }
        const auto [at, added] = bits.emplace(order[r], tested.size());
        if (added) tested.push_back(sets[order[r]].spellings);
        way.need |= Presence::bit(at->second);
      }
    }
    std::vector<std::vector<std::string>> scanned;
    for (std::size_t k = 0; k < sets.size(); ++k)
      if (key[k]) scanned.push_back(std::move(sets[k].spellings));
    if (!tested.empty()) presence_.emplace(tested);
    for (const Way& way : ways_) patterns_.push_back(way.pattern);
    // A spelling of one byte (a Latin letter's) makes the one-pass scan stop at every byte that
    // begins any spelling (the A3 of full-width punctuation among them): 2.5 times as slow as a
    // scan for each spelling on its own, each next occurrence kept while the search moves on.
    // So the spellings of a key with one go one by one, the others in one pass.
    for (std::vector<std::string>& spellings : scanned) {
      const bool single = std::any_of(spellings.begin(), spellings.end(),
                                      [](const std::string& s) { return s.size() == 1; });
      for (std::string& spelling : spellings)
        (single ? alone_ : together_).push_back(std::move(spelling));
    }
    std::sort(together_.begin(), together_.end());
    together_.erase(std::unique(together_.begin(), together_.end()), together_.end());
    if (!together_.empty())
      needles_ = prepareAll({together_.begin(), together_.end()}, rarity, texts.codepage);
    for (const std::string& spelling : alone_)
      each_.push_back(prepare(spelling, rarity, texts.codepage));
    nextOf_.assign(each_.size(), 0);
    searched_ = true;
  }

  std::optional<Hit> next() override {
    const std::string_view all = texts_.all();
    while (searched_ && from_ < all.size()) {
      // Every spelling at once, in one pass over the text.
      const std::size_t at = nextAt(all);
      if (at == std::string_view::npos) break;
      const Line line = lineAt(texts_, at);
      from_ = line.next;
      // Most candidates are no hit. A line that lacks every spelling of one of a way's other
      // positions is none for it, and costs no conversion: for an entry of the commonest
      // characters, converting and folding every candidate took four times a whole ripgrep run.
      if (texts_.codepage.spellsOnce() && !holdsAWay(all.substr(line.start, line.end - line.start)))
        continue;
      // The others are folded whole, and only a hit character by character.
      if (firstMatch(patterns_, foldedLine(texts_, line, false).text, 0).length == 0) continue;
      const Folded each = foldedLine(texts_, line, true);
      const Match match = firstMatch(patterns_, each.text, 0);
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
    if (!searched_) return spans;
    const Folded folded = foldedLine(texts_, line, true);
    for (Match m = firstMatch(patterns_, folded.text, 0); m.length != 0;
         m = firstMatch(patterns_, folded.text, m.at + m.length))
      spans.push_back(spanOf(folded, m.at, m.length));
    return spans;
  }

 private:
  // One way to read the entry, and what a line must hold to match it, besides its key.
  struct Way {
    Pattern pattern;
    bool letters = false;  // the entry's folded text, not pinyin
    // The spellings of each of the other positions of the entry's folded text, the rarest first.
    std::vector<std::vector<std::string>> others;
    // The sets of presence_ for the other positions of a way in pinyin, whose positions may have
    // hundreds of spellings.
    std::uint64_t need = 0;
  };

  // Whether `text` holds some spelling of each of some way's other positions, anywhere: a quick
  // test that no hit fails.
  bool holdsAWay(std::string_view text) const {
    const std::uint64_t held = presence_ ? presence_->held(text) : 0;
    return std::any_of(ways_.begin(), ways_.end(), [&](const Way& way) {
      if ((held & way.need) != way.need) return false;
      for (const std::vector<std::string>& spellings : way.others)
        if (std::none_of(spellings.begin(), spellings.end(), [&](const std::string& s) {
              return text.find(s) != std::string_view::npos;
            }))
          return false;
      return true;
    });
  }

  // The first occurrence of a key's spelling at or after from_.
  std::size_t nextAt(std::string_view all) {
    std::size_t at = needles_ ? findAny(all, *needles_, from_).at : std::string_view::npos;
    for (std::size_t k = 0; k < each_.size(); ++k) {
      if (!started_ || (nextOf_[k] != std::string_view::npos && nextOf_[k] < from_))
        nextOf_[k] = find(all, each_[k], from_);
      at = std::min(at, nextOf_[k]);
    }
    started_ = true;
    return at;
  }

  const Texts& texts_;
  std::vector<Way> ways_;          // those that the code page can spell
  std::vector<Pattern> patterns_;  // theirs, for firstMatch()
  std::optional<Presence> presence_;
  bool searched_ = false;  // false: the entry is in no line
  // The spellings of each way's key position, in the code page: those of a key with a spelling
  // of one byte, and the others.
  std::vector<std::string> alone_, together_;
  std::optional<Needles> needles_;   // together_, in one pass
  std::vector<Needle> each_;         // alone_, one by one
  std::vector<std::size_t> nextOf_;  // each one's next occurrence; npos once there is none
  bool started_ = false;             // whether nextOf_ has been looked for
  std::size_t from_ = 0;             // where the next hit is looked for: a line start
};

}  // namespace

std::unique_ptr<Matcher> looseMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry) {
  return std::make_unique<Loose>(texts, rarity, patternsOf(entry));
}

}  // namespace tessivar
