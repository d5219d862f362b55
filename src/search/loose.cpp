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
    if (ways_.size() == 1) {
      // The entry's folded text alone: its key stands for it, and each other position is
      // tested by substring search, the rarest first.
      std::vector<std::size_t> order = members[0];
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(!key[a], sets[a].cost) < std::pair(!key[b], sets[b].cost);
      });
      for (std::size_t r = 1; r < order.size(); ++r)
        ways_[0].others.push_back(sets[order[r]].spellings);
    } else {
      // Ways in pinyin, whose positions may have hundreds of spellings each: every position of
      // every way is tested by presence_, the rarest first when there are more than it tells
      // apart.
      std::vector<std::size_t> order(sets.size());
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return sets[a].cost < sets[b].cost; });
      std::vector<std::size_t> bit(sets.size());
      std::vector<std::vector<std::string>> tested;
      for (const std::size_t k : order) {
        bit[k] = tested.size();
        tested.push_back(sets[k].spellings);
      }
      presence_.emplace(tested);
      for (std::size_t w = 0; w < ways_.size(); ++w)
        for (const std::size_t k : members[w]) ways_[w].need |= Presence::bit(bit[k]);
    }
    std::vector<std::vector<std::string>> scanned;
    for (std::size_t k = 0; k < sets.size(); ++k)
      if (key[k]) scanned.push_back(std::move(sets[k].spellings));
    for (const Way& way : ways_) patterns_.push_back(way.pattern);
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
    if (!scan_) return spans;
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
    // The spellings of each of the other positions of the entry's folded text, the rarest first.
    std::vector<std::vector<std::string>> others;
    // The sets of presence_ for the positions of the way, when the entry has ways in pinyin.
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

  const Texts& texts_;
  std::vector<Way> ways_;          // those that the code page can spell
  std::vector<Pattern> patterns_;  // theirs, for firstMatch()
  std::optional<Presence> presence_;
  bool everyLine_ = false;       // every line is a candidate, not only those with a key
  std::optional<KeyScan> scan_;  // for the keys; none: the entry is in no line
  std::size_t from_ = 0;         // where the next hit is looked for: a line start
};

}  // namespace

std::unique_ptr<Matcher> looseMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry) {
  return std::make_unique<Loose>(texts, rarity, patternsOf(entry));
}

}  // namespace tessivar
