#include "search/candidates.h"

#include <algorithm>

namespace tessivar {

// The scan for the keys of an entry: the spellings of some of its positions, any of which a
// candidate line holds.
class Candidates::KeyScan {
 public:
  // `keys`: the spellings of each key position, none empty. The spellings of a key with a
  // spelling of one byte (a Latin letter's) are looked for one by one, the others in one pass.
  KeyScan(std::vector<std::vector<std::string>> keys, const Rarity& rarity,
          const Codepage& codepage);
  // The first occurrence of a spelling at or after `from` in `text` (the text searched each time,
  // `from` never less than the last time), or npos.
  std::size_t next(std::string_view text, std::size_t from);
  // The spellings looked for in one pass, if any.
  const Needles* together() const { return needles_ ? &*needles_ : nullptr; }

 private:
  std::vector<std::string> alone_, together_;
  std::optional<Needles> needles_;   // together_, in one pass
  std::vector<Needle> each_;         // alone_, one by one
  std::vector<std::size_t> nextOf_;  // each one's next occurrence; npos once there is none
  bool started_ = false;             // whether nextOf_ has been looked for
};

// A spelling of one byte makes the one-pass scan stop at every byte that begins any spelling (the
// A3 of full-width punctuation among them): 2.5 times as slow as a scan for each spelling on its
// own, each next occurrence kept while the search moves on.
Candidates::KeyScan::KeyScan(std::vector<std::vector<std::string>> keys, const Rarity& rarity,
                             const Codepage& codepage) {
  for (std::vector<std::string>& spellings : keys) {
    const bool single = std::any_of(spellings.begin(), spellings.end(),
                                    [](const std::string& s) { return s.size() == 1; });
    for (std::string& spelling : spellings)
      (single ? alone_ : together_).push_back(std::move(spelling));
  }
  std::sort(together_.begin(), together_.end());
  together_.erase(std::unique(together_.begin(), together_.end()), together_.end());
  std::sort(alone_.begin(), alone_.end());
  alone_.erase(std::unique(alone_.begin(), alone_.end()), alone_.end());
  if (!together_.empty())
    needles_ = prepareAll({together_.begin(), together_.end()}, rarity, codepage);
  for (const std::string& spelling : alone_) each_.push_back(prepare(spelling, rarity, codepage));
  nextOf_.assign(each_.size(), 0);
}

std::size_t Candidates::KeyScan::next(std::string_view text, std::size_t from) {
  std::size_t at = needles_ ? findAny(text, *needles_, from).at : std::string_view::npos;
  for (std::size_t k = 0; k < each_.size(); ++k) {
    if (!started_ || (nextOf_[k] != std::string_view::npos && nextOf_[k] < from))
      nextOf_[k] = find(text, each_[k], from);
    at = std::min(at, nextOf_[k]);
  }
  started_ = true;
  return at;
}

namespace {

// Whether the one-pass scan for `needles` (findAny()) would stop so often in `text`, judged on
// a sample of it, that testing every line with a Presence costs less.
bool stopsOften(std::string_view text, const Needles& needles) {
  if (needles.nibbles.empty()) return false;  // one needle: find()'s packed pair, seldom wrong
  // 32 pieces of 4 KiB spread over the text: the starts that pass the one-pass scan's first
  // filter (findAny()'s nibbles), each of which it then checks against the needles.
  constexpr std::size_t kPieces = 32, kPiece = 4096;
  const std::size_t step = std::max(kPiece, text.size() / kPieces);
  std::size_t starts = 0, stops = 0;
  for (std::size_t at = 0; at + needles.prefix <= text.size(); at += step) {
    const std::size_t end = std::min(text.size() - needles.prefix + 1, at + kPiece);
    for (std::size_t k = at; k < end; ++k, ++starts) {
      std::uint8_t groups = 0xFF;
      for (std::size_t j = 0; j < needles.prefix; ++j) {
        const auto b = static_cast<unsigned char>(text[k + j]);
        groups &= needles.nibbles[2 * j][b & 15] & needles.nibbles[2 * j + 1][b >> 4];
      }
      if (groups != 0) ++stops;
    }
  }
  // A rough bound, not closely measured: a stop (checking the needles there, then finding the
  // line) is taken to cost about as much as testing 32 bytes of lines with a Presence.
  return stops * 32 > starts;
}

}  // namespace

Candidates::Candidates(const Texts& texts, const Rarity& rarity,
                       std::vector<std::vector<std::string>> keys, Search search, Walk walk)
    : texts_(texts),
      scan_(std::make_unique<KeyScan>(std::move(keys), rarity, texts.codepage)),
      bytesTell_(texts.codepage.spellsOnce()),
      stop_(search.stop) {
  // A common syllable has hundreds of characters, and the one-pass scan then stops at most lines:
  // every line is tested by the Presence instead.
  everyLine_ = search.keyless || walk == Walk::kEveryLine ||
               (walk == Walk::kChosen && bytesTell_ && search.presence && scan_->together() &&
                stopsOften(texts.all(), *scan_->together()));
}

Candidates::~Candidates() = default;

std::optional<Line> Candidates::next() {
  const std::string_view all = texts_.all();
  if (from_ >= all.size()) return std::nullopt;
  // A candidate costs a microsecond or so to test in fuzzy search: a few thousand of them are a
  // few milliseconds, and an atomic load each that often costs nothing measurable.
  constexpr unsigned kStopLookedEvery = 2048;
  if (stop_ && ++sinceStopLooked_ == kStopLookedEvery) {
    sinceStopLooked_ = 0;
    if (stop_->load(std::memory_order_relaxed)) {
      from_ = all.size();
      return std::nullopt;
    }
  }
  Line line;
  if (everyLine_) {
    line = lineFrom(texts_, from_);
    keyAt_ = line.start;
  } else {
    // Every spelling at once, in one pass over the text.
    const std::size_t at = scan_->next(all, from_);
    if (at == std::string_view::npos) {
      from_ = all.size();
      return std::nullopt;
    }
    line = lineAt(texts_, at);
    keyAt_ = at;
  }
  from_ = line.next;
  return line;
}

}  // namespace tessivar
