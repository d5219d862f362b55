#include "search/forms.h"

#include <algorithm>

#include "fold/fold.h"
#include "pinyin/pinyin.h"

namespace tessivar {

std::vector<Lattice> formsOf(std::string_view entry) {
  std::vector<Lattice> out{chainOf(folded(entry))};
  const std::optional<PinyinLattice> pinyin = pinyinLattice(entry);
  if (!pinyin) return out;
  // Each token as the characters that may stand for it: a syllable's or an initial's, made once
  // for each.
  std::vector<std::u32string> positions;
  for (const Token& token : pinyin->tokens)
    positions.push_back(token.syllable           ? charactersOf(*token.syllable)
                        : !token.initial.empty() ? charactersStarting(token.initial)
                                                 : std::u32string(1, token.character));
  // A syllable that no character reads in its tone leaves its edges out, and perhaps every way.
  if (Lattice lattice = latticeOf(pinyin->nodes, positions, pinyin->edges); !lattice.empty())
    out.push_back(std::move(lattice));
  return out;
}

bool holdsAnyOf(const Lattice& form, std::u32string_view characters) {
  return std::any_of(form.positions.begin(), form.positions.end(), [&](const std::u32string& p) {
    return p.find_first_of(characters) != std::u32string::npos;
  });
}

}  // namespace tessivar
