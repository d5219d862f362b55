/*
 * Gathers the entry's pinyin syllables by their sets of characters, then looks each position of
 * the form up among them to choose its slips.
 */
#include "search/slips.h"

#include <map>

#include "pinyin/homophones.h"
#include "pinyin/pinyin.h"

namespace tessivar {

std::vector<std::u32string> slipsOf(std::string_view entry, const Lattice& form) {
  // A syllable's position is known by its characters, as formsOf() makes it.
  std::map<std::u32string, std::vector<std::string>> syllables;
  if (const std::optional<PinyinLattice> pinyin = pinyinLattice(entry))
    for (const Token& token : pinyin->tokens)
      if (token.syllable)
        syllables[charactersOf(*token.syllable)].push_back(token.syllable->letters);
  // Holds one set for each position, empty where there are no slips, so that indexes match
  // form.positions.
  std::vector<std::u32string> out;
  out.reserve(form.positions.size());
  for (const std::u32string& position : form.positions) {
    // Looked up before the size is tested, since a syllable with a single character would
    // otherwise get only that character's homophones.
    if (const auto at = syllables.find(position); at != syllables.end())
      out.push_back(nearCharactersOf(at->second));
    else if (position.size() == 1)
      out.push_back(homophonesOf(position[0]));
    else
      out.emplace_back();
  }
  return out;
}

}  // namespace tessivar
