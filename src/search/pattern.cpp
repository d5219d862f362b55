#include "search/pattern.h"

#include <algorithm>
#include <unordered_set>

#include "fold/fold.h"
#include "pinyin/pinyin.h"
#include "text/utf8.h"

namespace tessivar {

Pattern patternOf(std::u32string_view text) {
  Pattern out;
  for (const char32_t c : text) out.emplace_back(1, c);
  return out;
}

std::vector<Pattern> patternsOf(std::string_view entry) {
  std::vector<Pattern> out{patternOf(folded(entry))};
  for (Pattern& way : pinyinPatterns(entry)) out.push_back(std::move(way));
  return out;
}

Match firstMatch(const std::vector<Pattern>& patterns, std::u32string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    std::size_t longest = 0;
    for (const Pattern& pattern : patterns) {
      if (pattern.size() <= longest || pattern.size() > text.size() - at) continue;
      std::size_t k = 0;
      while (k < pattern.size() && admits(pattern[k], text[at + k])) ++k;
      if (k == pattern.size()) longest = k;
    }
    if (longest != 0) return {at, longest};
  }
  return {std::u32string_view::npos, 0};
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

Presence::Presence(const std::vector<std::vector<std::string>>& sets) : pairs_(65536, 0) {
  for (std::size_t k = 0; k < sets.size() && k < 64; ++k)
    for (const std::string& spelled : sets[k]) {
      const unsigned first = byteAt(spelled, 0);
      if (spelled.size() == 1) {
        for (unsigned next = 0; next < 256; ++next) pairs_[first << 8 | next] |= bit(k);
      } else if (spelled.size() == 2) {
        pairs_[first << 8 | byteAt(spelled, 1)] |= bit(k);
      } else {
        if (triples_.empty()) triples_.assign(65536, 0);
        triples_[tripleKey(spelled, 0)] |= bit(k);
      }
    }
}

// Each byte is taken as a character's start, whether it is one or not: a spelling held is
// always seen, and now and then one that is not.
std::uint64_t Presence::held(std::string_view text) const {
  std::uint64_t out = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    out |= pairs_[byteAt(text, k) << 8 | byteAt(text, k + 1)];
    if (!triples_.empty()) out |= triples_[tripleKey(text, k)];
  }
  return out;
}

}  // namespace tessivar
