// A quick test of the spellings a stretch of text may hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// A quick test of which of some sets of spellings a stretch of text may hold one of: a test that
// a line passes whenever it holds them, failed by most lines that don't, without finding where
// characters start. Only the first 64 sets are tested.
class Presence {
 public:
  // `sets`: the spellings of each set, none empty.
  explicit Presence(const std::vector<std::vector<std::string>>& sets);
  // Bit k (k < 64) set when `text` may hold a spelling of set k.
  std::uint64_t held(std::string_view text) const;
  // The bit of set k (0 from 64 sets on: nothing to ask).
  static std::uint64_t bit(std::size_t k) { return k < 64 ? std::uint64_t{1} << k : 0; }

 private:
  // The sets with a spelling that starts with each pair of bytes (of one byte: with it and any
  // other), and by a hash of the first three bytes of spellings of three or more, each as an
  // index into masks_.
  std::vector<std::uint8_t> pairs_, triples_;
  std::vector<std::uint64_t> masks_;
};

}  // namespace tessivar
