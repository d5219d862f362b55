#include "search/find.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tessivar {
namespace {

// Every occurrence, found one after another as the query loop does, agrees with
// std::string_view::find: needles of one byte, of a few characters, and longer than a SIMD
// block, in text made of a few characters so that partial matches abound.
TEST(FindTest, AgreesWithStringFind) {
  const std::string alphabet[] = {"明", "月", "光", "，", "a", " ", "\n", "第"};
  std::mt19937 random(7);
  std::string text;
  for (int k = 0; k < 20000; ++k) text += alphabet[random() % std::size(alphabet)];
  const std::string_view haystack = text;

  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t length = 1 + random() % (trial % 3 == 0 ? 100 : 9);
    const std::size_t start = random() % (text.size() - length);
    std::string entry = text.substr(start, length);
    if (trial % 5 == 0) entry.back() ^= 1;  // likely nowhere
    const Needle needle = prepare(entry);
    for (std::size_t from = 0;;) {
      const std::size_t expected = haystack.find(entry, from);
      ASSERT_EQ(find(haystack, needle, from), expected) << "entry of " << length << " bytes";
      if (expected == std::string_view::npos) break;
      from = expected + 1;
    }
  }
}

TEST(FindTest, Edges) {
  const std::string block(200, 'x');
  const struct {
    std::string haystack, needle;
    std::size_t from, expected;
  } cases[] = {
      {block + "明月", "明月", 0, 200},                   // at the very end
      {"明月" + block, "明月", 0, 0},                     // at the very start
      {block + "明", "明月", 0, std::string_view::npos},  // cut off by the end
      {"明月" + block + "明月", "明月", 1, 206},          // from inside a hit
      {block, "x", 200, std::string_view::npos},          // from the end
      {std::string("a\0b", 3) + block, std::string("\0b", 2), 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find(c.haystack, prepare(c.needle), c.from), c.expected) << c.needle;
}

}  // namespace
}  // namespace tessivar
