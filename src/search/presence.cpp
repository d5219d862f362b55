#include "search/presence.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace tessivar {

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
  // The bits of each key that some spelling gives, as pairs sorted by key and then joined: a
  // table of bits for every key (512 KiB, and as much again for triples), each numbered by a
  // search of those numbered before, took a millisecond an entry.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> pairs, triples;
  for (std::size_t k = 0; k < sets.size() && k < 64; ++k)
    for (const std::string& spelled : sets[k]) {
      const unsigned first = byteAt(spelled, 0);
      if (spelled.size() == 1) {
        for (unsigned next = 0; next < 256; ++next) pairs.emplace_back(first << 8 | next, bit(k));
      } else if (spelled.size() == 2) {
        pairs.emplace_back(first << 8 | byteAt(spelled, 1), bit(k));
      } else {
        triples.emplace_back(tripleKey(spelled, 0), bit(k));
      }
    }
  // Each table holds the number of a distinct set of bits, a byte, so that it stays in the
  // processor's caches: with the 8-byte sets themselves (512 KiB) a query of common syllables
  // over large.txt, every line tested, took 135 ms rather than 115 ms (one run of each).
  std::unordered_map<std::uint64_t, std::uint8_t> numbers{{0, 0}};
  masks_.push_back(0);
  const auto number = [&](std::vector<std::pair<std::uint32_t, std::uint64_t>>& bits,
                          std::vector<std::uint8_t>& out) {
    out.assign(65536, 0);
    std::sort(bits.begin(), bits.end());
    for (std::size_t k = 0; k < bits.size();) {
      const std::uint32_t key = bits[k].first;
      std::uint64_t mask = 0;
      for (; k < bits.size() && bits[k].first == key; ++k) mask |= bits[k].second;
      const auto at = numbers.find(mask);
      if (at != numbers.end()) {
        out[key] = at->second;
      } else if (masks_.size() == 256) {
        // More distinct sets than a byte numbers: the rest say that they may hold anything.
        out[key] = 255;
        masks_[255] = ~std::uint64_t{0};
      } else {
        out[key] = static_cast<std::uint8_t>(masks_.size());
        numbers.emplace(mask, out[key]);
        masks_.push_back(mask);
      }
    }
  };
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
