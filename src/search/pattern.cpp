#include "search/pattern.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "fold/fold.h"
#include "pinyin/pinyin.h"
#include "text/utf8.h"

namespace tessivar {

std::vector<Lattice> latticesOf(std::string_view entry) {
  std::vector<Lattice> out{chainOf(folded(entry))};
  const std::optional<PinyinLattice> pinyin = pinyinLattice(entry);
  if (!pinyin) return out;
  // Each token as the characters that may stand for it: a syllable's, made once for each.
  std::vector<std::u32string> positions;
  for (const Token& token : pinyin->tokens)
    positions.push_back(token.syllable ? charactersOf(*token.syllable)
                                       : std::u32string(1, token.character));
  // A syllable that no character reads in its tone leaves its edges out, and perhaps every way.
  if (Lattice lattice = latticeOf(pinyin->nodes, positions, pinyin->edges); !lattice.empty())
    out.push_back(std::move(lattice));
  return out;
}

std::vector<std::string> spellingsOf(const Codepage& codepage, const std::u32string& position) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const char32_t c : position)
    for (const char32_t each : unfolded(c))
      if (std::optional<std::string> spelled = codepage.encode(utf8Of(each)))
        if (seen.insert(*spelled).second) out.push_back(std::move(*spelled));
  return out;
}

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

std::vector<std::size_t> PositionSets::of(const Lattice& lattice) const {
  std::vector<std::size_t> out;
  for (const std::u32string& position : lattice.positions) out.push_back(numbered.at(position));
  return out;
}

PositionSets positionSets(const std::vector<Lattice>& readings, const Codepage& codepage,
                          const Rarity& rarity) {
  PositionSets out;
  for (const Lattice& lattice : readings)
    for (const std::u32string& position : lattice.positions)
      if (out.numbered.emplace(position, out.spellings.size()).second) {
        out.spellings.push_back(spellingsOf(codepage, position));
        out.cost.push_back(commonness(out.spellings.back(), rarity));
      }
  return out;
}

std::vector<std::uint64_t> presenceBits(const std::vector<std::uint64_t>& cost,
                                        const std::vector<bool>& tested,
                                        std::vector<std::size_t>& order) {
  order.clear();
  for (std::size_t k = 0; k < cost.size(); ++k)
    if (tested[k]) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cost[a] < cost[b]; });
  std::vector<std::uint64_t> bits(cost.size(), 0);
  for (std::size_t k = 0; k < order.size(); ++k) bits[order[k]] = Presence::bit(k);
  return bits;
}

// A spelling of one byte makes the one-pass scan stop at every byte that begins any spelling (the
// A3 of full-width punctuation among them): 2.5 times as slow as a scan for each spelling on its
// own, each next occurrence kept while the search moves on.
KeyScan::KeyScan(std::vector<std::vector<std::string>> keys, const Rarity& rarity,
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

std::size_t KeyScan::next(std::string_view text, std::size_t from) {
  std::size_t at = needles_ ? findAny(text, *needles_, from).at : std::string_view::npos;
  for (std::size_t k = 0; k < each_.size(); ++k) {
    if (!started_ || (nextOf_[k] != std::string_view::npos && nextOf_[k] < from))
      nextOf_[k] = find(text, each_[k], from);
    at = std::min(at, nextOf_[k]);
  }
  started_ = true;
  return at;
}

bool testsEveryLine(const Texts& texts, const KeyScan& scan, bool presence) {
  return texts.codepage.spellsOnce() && presence && scan.together() &&
         stopsOften(texts.all(), *scan.together());
}

std::optional<Line> nextCandidate(const Texts& texts, KeyScan& scan, bool everyLine,
                                  std::size_t& from) {
  const std::string_view all = texts.all();
  if (from >= all.size()) return std::nullopt;
  Line line;
  if (everyLine) {
    line = lineFrom(texts, from);
  } else {
    // Every spelling at once, in one pass over the text.
    const std::size_t at = scan.next(all, from);
    if (at == std::string_view::npos) return std::nullopt;
    line = lineAt(texts, at);
  }
  from = line.next;
  return line;
}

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

namespace {

unsigned byteAt(std::string_view text, std::size_t k) {
  return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
}

// The first three bytes of a spelling, hashed to 16 bits: in UTF-8 the low 16 bits of a
// character of three bytes, so that those of the Chinese characters never share a hash.
unsigned tripleKey(std::string_view text, std::size_t k) {
  return (byteAt(text, k) << 12 ^ byteAt(text, k + 1) << 6 ^ byteAt(text, k + 2)) & 0xFFFF;
}

}  // namespace

Presence::Presence(const std::vector<std::vector<std::string>>& sets) {
  std::vector<std::uint64_t> pairs(65536, 0), triples;
  for (std::size_t k = 0; k < sets.size() && k < 64; ++k)
    for (const std::string& spelled : sets[k]) {
      const unsigned first = byteAt(spelled, 0);
      if (spelled.size() == 1) {
        for (unsigned next = 0; next < 256; ++next) pairs[first << 8 | next] |= bit(k);
      } else if (spelled.size() == 2) {
        pairs[first << 8 | byteAt(spelled, 1)] |= bit(k);
      } else {
        if (triples.empty()) triples.assign(65536, 0);
        triples[tripleKey(spelled, 0)] |= bit(k);
      }
    }
  // Each table holds the number of a distinct set of bits, a byte, so that it stays in the
  // processor's caches: with the 8-byte sets themselves (512 KiB) a query of common syllables
  // over large.txt, every line tested, took 135 ms rather than 115 ms (one run of each).
  const auto number = [&](const std::vector<std::uint64_t>& masks, std::vector<std::uint8_t>& out) {
    out.assign(masks.size(), 0);
    for (std::size_t k = 0; k < masks.size(); ++k) {
      auto at = std::find(masks_.begin(), masks_.end(), masks[k]);
      if (at == masks_.end()) {
        if (masks_.size() == 256) {
          // More distinct sets than a byte numbers: the rest say that they may hold anything.
          out[k] = 255;
          masks_[255] = ~std::uint64_t{0};
          continue;
        }
        at = masks_.insert(masks_.end(), masks[k]);
      }
      out[k] = static_cast<std::uint8_t>(at - masks_.begin());
    }
  };
  masks_.push_back(0);
  number(pairs, pairs_);
  if (!triples.empty()) number(triples, triples_);
}

// Each byte is taken as a character's start, whether it is one or not: a spelling held is
// always seen, and now and then one that is not.
std::uint64_t Presence::held(std::string_view text) const {
  if (text.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t last = text.size() - 1;
  const std::uint64_t* masks = masks_.data();
  const std::uint8_t* pairs = pairs_.data();
  std::uint64_t out = masks[pairs[p[last] << 8]];
  if (triples_.empty()) {
    // Two at a time: the loads of one do not wait for the other.
    std::uint64_t other = 0;
    std::size_t k = 0;
    for (; k + 1 < last; k += 2) {
      out |= masks[pairs[p[k] << 8 | p[k + 1]]];
      other |= masks[pairs[p[k + 1] << 8 | p[k + 2]]];
    }
    for (; k < last; ++k) out |= masks[pairs[p[k] << 8 | p[k + 1]]];
    return out | other;
  }
  for (std::size_t k = 0; k < last; ++k)
    out |= masks[pairs[p[k] << 8 | p[k + 1]]] | masks[triples_[tripleKey(text, k)]];
  return out | masks[triples_[tripleKey(text, last)]];
}

}  // namespace tessivar
