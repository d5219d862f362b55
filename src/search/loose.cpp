// Loose search: a line is a hit when its folded text (fold.h) holds the folded entry.
//
// Candidates are the lines that hold some spelling of one of the entry's characters, the one
// whose spellings are rarest in the text; each candidate's text is folded and compared. The text
// is never copied or folded whole.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "fold/fold.h"
#include "platform/codepage.h"
#include "search/folded_line.h"
#include "search/matcher.h"

namespace tessivar {
namespace {

// The stored bytes of the folded match [at, at + n) in `line`.
Span spanOf(const Folded& line, std::size_t at, std::size_t n) {
  return {line.from[at].start, line.from[at + n - 1].end};
}

class Loose : public Matcher {
 public:
  Loose(const Texts& texts, const Rarity& rarity, std::u32string wanted)
      : texts_(texts), wanted_(std::move(wanted)) {
    // A U+FFFD stands for bytes that were not text: such an entry is in no line.
    if (wanted_.find(U'\uFFFD') != std::u32string::npos) return;
    // Nor is an entry that folds to nothing, or one that holds a line break: a match never
    // spans two lines.
    if (wanted_.empty() || wanted_.find_first_of(U"\r\n") != std::u32string::npos) return;
    struct Key {
      std::vector<std::string> spellings;
      std::uint64_t cost = 0;
    };
    std::vector<Key> keys;
    std::unordered_set<char32_t> seen;  // each character is weighed once, however long the entry
    for (std::size_t k = 0; k < wanted_.size(); ++k) {
      if (!seen.insert(wanted_[k]).second) continue;
      Key each;
      for (const char32_t c : unfolded(wanted_[k])) {
        std::optional<std::string> spelled = texts.codepage.encode(utf8Of(c));
        if (!spelled) continue;
        std::uint32_t rarest = UINT32_MAX;
        for (const char b : *spelled)
          rarest = std::min(rarest, rarity.counts[static_cast<unsigned char>(b)]);
        each.cost += rarest;
        each.spellings.push_back(std::move(*spelled));
      }
      // A character with no spelling in the code page is in no line, nor is the entry.
      if (each.spellings.empty()) return;
      keys.push_back(std::move(each));
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.cost < b.cost; });
    spellings_ = std::move(keys.front().spellings);
    needles_ = prepareAll({spellings_.begin(), spellings_.end()}, rarity, texts.codepage);
    // A spelling of one byte (a Latin letter's) makes the one-pass scan stop at every byte that
    // begins any spelling (the A3 of full-width punctuation among them): 2.5 times as slow as a
    // scan for each spelling on its own, each next occurrence kept while the search moves on.
    if (std::any_of(spellings_.begin(), spellings_.end(),
                    [](const std::string& s) { return s.size() == 1; })) {
      for (const std::string& spelling : spellings_)
        each_.push_back(prepare(spelling, rarity, texts.codepage));
      nextOf_.assign(each_.size(), 0);
    }
    for (std::size_t k = 1; k < keys.size(); ++k) others_.push_back(std::move(keys[k].spellings));
  }

  std::optional<Hit> next() override {
    const std::string_view all = texts_.all();
    while (from_ < all.size()) {
      // Every spelling at once, in one pass over the text.
      if (!needles_) break;
      const std::size_t at = nextAt(all);
      if (at == std::string_view::npos) break;
      const Line line = lineAt(texts_, at);
      from_ = line.next;
      // Most candidates are no hit. A line that lacks every spelling of one of the entry's other
      // characters is none, and costs no conversion: for an entry of the commonest characters,
      // converting and folding every candidate took four times a whole ripgrep run.
      if (texts_.codepage.spellsOnce() && !holdsEach(all.substr(line.start, line.end - line.start)))
        continue;
      // The others are folded whole, and only a hit character by character.
      if (foldedLine(texts_, line, false).text.find(wanted_) == std::u32string::npos) continue;
      const Folded each = foldedLine(texts_, line, true);
      const std::size_t match = each.text.find(wanted_);
      return Hit{line,
                 0,
                 {match == std::u32string::npos ? Span{line.start, line.start}
                                                : spanOf(each, match, wanted_.size())}};
    }
    from_ = all.size();
    return std::nullopt;
  }

  // Whether `text` holds some spelling of each of the entry's other characters, anywhere: a
  // quick test that no hit fails.
  bool holdsEach(std::string_view text) const {
    for (const std::vector<std::string>& spellings : others_)
      if (std::none_of(spellings.begin(), spellings.end(), [&](const std::string& s) {
            return text.find(s) != std::string_view::npos;
          }))
        return false;
    return true;
  }

  std::vector<Span> marks(const Line& line) const override {
    std::vector<Span> spans;
    if (!needles_) return spans;
    const Folded folded = foldedLine(texts_, line, true);
    for (std::size_t at = folded.text.find(wanted_); at != std::u32string::npos;
         at = folded.text.find(wanted_, at + wanted_.size()))
      spans.push_back(spanOf(folded, at, wanted_.size()));
    return spans;
  }

 private:
  const Texts& texts_;
  std::u32string wanted_;
  std::vector<std::string> spellings_;  // of the key character, in the code page
  // The first occurrence of a spelling at or after from_.
  std::size_t nextAt(std::string_view all) {
    if (each_.empty()) return findAny(all, *needles_, from_).at;
    std::size_t at = std::string_view::npos;
    for (std::size_t k = 0; k < each_.size(); ++k) {
      if (!started_ || (nextOf_[k] != std::string_view::npos && nextOf_[k] < from_))
        nextOf_[k] = find(all, each_[k], from_);
      at = std::min(at, nextOf_[k]);
    }
    started_ = true;
    return at;
  }

  std::optional<Needles> needles_;   // the spellings; none: the entry is in no line
  std::vector<Needle> each_;         // the spellings one by one, when one is a single byte
  std::vector<std::size_t> nextOf_;  // each one's next occurrence; npos once there is none
  bool started_ = false;             // whether nextOf_ has been looked for
  // The spellings of each of the entry's other characters, the rarest first.
  std::vector<std::vector<std::string>> others_;
  std::size_t from_ = 0;  // where the next hit is looked for: a line start
};

}  // namespace

std::unique_ptr<Matcher> looseMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry) {
  return std::make_unique<Loose>(texts, rarity, folded(entry));
}

}  // namespace tessivar
