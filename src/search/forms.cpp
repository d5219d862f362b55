#include "search/forms.h"

#include <algorithm>
#include <map>

#include "fold/fold.h"
#include "pinyin/pinyin.h"

namespace tessivar {

std::vector<Lattice> latticesOf(std::string_view entry) {
  std::vector<Lattice> out{chainOf(folded(entry))};
  const std::optional<PinyinGraph> graph = pinyinGraph(entry);
  if (!graph) return out;
  // Each syllable's characters, and each character typed, made and held once.
  std::map<Syllable, std::uint32_t> syllables;
  std::map<char32_t, std::uint32_t> characters;
  std::vector<std::u32string> positions;
  std::vector<LatticeStep> steps;
  for (const PinyinGraph::Step& step : graph->steps) {
    const auto next = static_cast<std::uint32_t>(positions.size());
    std::uint32_t position;
    if (!step.token.syllable) {
      const auto [at, added] = characters.emplace(step.token.character, next);
      if (added) positions.emplace_back(1, step.token.character);
      position = at->second;
    } else {
      const auto [at, added] = syllables.emplace(*step.token.syllable, next);
      if (added) positions.push_back(charactersOf(*step.token.syllable));
      position = at->second;
    }
    steps.push_back(
        {static_cast<std::uint32_t>(step.from), static_cast<std::uint32_t>(step.to), position});
  }
  // A syllable that no character reads in its tone leaves its steps out, and perhaps every way.
  if (Lattice pinyin = latticeOf(graph->nodes, positions, steps); !pinyin.empty())
    out.push_back(std::move(pinyin));
  return out;
}

bool holdsAnyOf(const Lattice& form, std::u32string_view characters) {
  return std::any_of(form.positions.begin(), form.positions.end(), [&](const std::u32string& p) {
    return p.find_first_of(characters) != std::u32string::npos;
  });
}

}  // namespace tessivar
