#include "pinyin/homophones.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tessivar {
namespace {

// `letters` with `from` at its start, or at its end, put as `to`: nothing when it doesn't start
// (end) so.
bool swapStart(std::string_view letters, std::string_view from, std::string_view to,
               std::string& out) {
  if (!letters.starts_with(from)) return false;
  out = std::string(to) + std::string(letters.substr(from.size()));
  return true;
}

bool swapEnd(std::string_view letters, std::string_view from, std::string_view to,
             std::string& out) {
  if (!letters.ends_with(from)) return false;
  out = std::string(letters.substr(0, letters.size() - from.size())) + std::string(to);
  return true;
}

// The syllables that input methods' fuzzy pinyin takes one for another: the longer of each pair
// first, so that zh is not read as z followed by h.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kInitials = {
    {{"zh", "z"}, {"ch", "c"}, {"sh", "s"}, {"n", "l"}}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kFinals = {
    {{"ang", "an"}, {"eng", "en"}, {"ing", "in"}}};

// `letters` and its forms with its start swapped (or not).
std::vector<std::string> startsOf(std::string_view letters) {
  std::vector<std::string> out{std::string(letters)};
  std::string swapped;
  for (const auto& [longer, shorter] : kInitials) {
    if (swapStart(letters, longer, shorter, swapped) ||
        (!letters.starts_with(longer) && swapStart(letters, shorter, longer, swapped))) {
      out.push_back(swapped);
      break;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> nearSyllables(std::string_view letters) {
  std::vector<std::string> out;
  for (const std::string& start : startsOf(letters)) {
    std::vector<std::string> ends{start};
    std::string swapped;
    for (const auto& [longer, shorter] : kFinals) {
      if (swapEnd(start, longer, shorter, swapped) || swapEnd(start, shorter, longer, swapped)) {
        ends.push_back(swapped);
        break;
      }
    }
    for (std::string& each : ends)
      if (each == letters || isSyllable(each)) out.push_back(std::move(each));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::u32string nearCharactersOf(const std::vector<std::string>& letters) {
  std::u32string out;
  for (const std::string& each : letters)
    for (const std::string& near : nearSyllables(each)) out += charactersOf(Syllable{near, 0});
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::u32string homophonesOf(char32_t c) {
  std::vector<std::string> letters;
  for (const Syllable& reading : readingsOf(c)) letters.push_back(reading.letters);
  return nearCharactersOf(letters);
}

}  // namespace tessivar
