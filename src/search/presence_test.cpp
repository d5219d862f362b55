#include "search/presence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using Sets = std::vector<std::vector<std::string>>;

// Every spelling of every tested set, alone and with other bytes around it, is seen held.
void expectNoneMissed(const Sets& sets, const std::string& name) {
  const Presence presence(sets);
  for (std::size_t k = 0; k < sets.size() && k < 64; ++k)
    for (const std::string& spelled : sets[k])
      for (const std::string& text :
           {spelled, "ab" + spelled, spelled + "z", "\x81" + spelled + "\xFE\x40"})
        ASSERT_TRUE(presence.held(text) & Presence::bit(k))
            << name << ": set " << k << " in " << ::testing::PrintToString(text);
}

// Spellings of one to four bytes, where they stand in a line: a spelling held is always seen, and
// a line of other characters is told apart.
TEST(PresenceTest, SeesWhatALineHolds) {
  const Sets sets = {{"a"}, {"\xC3\xF7", "\xB6\x5C"}, {"\xE6\x9C\x88"}, {"\x81\x30\x81\x30"}};
  const struct {
    const char* name;
    std::string text;
    std::uint64_t held;
  } cases[] = {
      {"nothing", "", 0},
      {"a letter alone", "a", 1},
      {"a letter last",
       "\xB0\xA1"
       "a",
       1},
      {"two bytes", "\xB0\xA1\xC3\xF7\xB0\xA1", 2},
      {"the second spelling", "\xB6\x5C", 2},
      {"three bytes last", "x\xE6\x9C\x88", 4},
      {"four bytes", "\x81\x30\x81\x30", 8},
      {"all",
       "\x81\x30\x81\x30\xE6\x9C\x88\xC3\xF7"
       "a",
       15},
      {"other characters", "\xB0\xA1\xB0\xA2xyz", 0},
      {"a spelling cut off", "\xC3", 0},
  };
  const Presence presence(sets);
  for (const auto& c : cases) EXPECT_EQ(presence.held(c.text), c.held) << c.name;
}

// The tables number each distinct set of bits in a byte: past 255 of them, the rest say that they
// may hold anything. Sets that make 1,000 distinct masks of pairs, then of triples too, and random
// sets of many spellings, as a syllable's hundreds of characters make: none is ever missed.
TEST(PresenceTest, NeverMissesPastTheMasksAByteNumbers) {
  struct Case {
    std::string name;
    Sets sets;
  };
  std::vector<Case> cases;
  const auto byBits = [](std::size_t count, std::size_t bytes) {
    // Spelling i is in the sets of the bits of i + 1: each spelling its own mask.
    Sets sets(64);
    for (std::size_t i = 0; i < count; ++i) {
      std::string spelled = {static_cast<char>(0x81 + i / 190), static_cast<char>(0x40 + i % 190)};
      if (bytes == 4) spelled += "\x81\x30";
      for (std::size_t k = 0; k < 64; ++k)
        if ((i + 1) >> k & 1) sets[k].push_back(spelled);
    }
    return sets;
  };
  cases.push_back({"1,000 masks of pairs", byBits(1000, 2)});
  cases.push_back({"1,000 masks of four bytes", byBits(1000, 4)});
  Sets both = byBits(1000, 2);
  const Sets quads = byBits(1000, 4);
  for (std::size_t k = 0; k < 64; ++k)
    both[k].insert(both[k].end(), quads[k].begin(), quads[k].end());
  cases.push_back({"pairs then triples", both});
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    Sets sets(1 + random() % 70);  // some past the 64 tested, which are then not asked of
    for (std::vector<std::string>& set : sets)
      for (std::size_t n = 1 + random() % 300; n > 0; --n) {
        std::string spelled(1 + random() % 4, '\0');
        for (char& b : spelled)
          b = static_cast<char>(random() % 4 == 0 ? random() % 128 : 0x80 + random() % 128);
        set.push_back(spelled);
      }
    cases.push_back({"random " + std::to_string(round), sets});
  }
  for (const Case& c : cases) expectNoneMissed(c.sets, c.name);
}

}  // namespace
}  // namespace tessivar
