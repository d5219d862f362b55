#include "search/presence.h"

#include <algorithm>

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
