// The hit lines of a query, exact or loose; the search knows nothing of the console.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "anthology/texts.h"
#include "search/find.h"

namespace tessivar {

// The first hit line that starts at or after `from` (a line start), or none. Asked with rising
// `from`, a query reads the text about once.
using Hits = std::function<std::optional<Line>(std::size_t from)>;

// Lines that hold the needle as it is spelled. `texts` must outlive the result.
Hits exactHits(const Texts& texts, const Needle& needle);

// Lines whose folded text (fold.h) holds `wanted`, a folded entry that is not empty. `texts`
// must outlive the result.
Hits looseHits(const Texts& texts, const Rarity& rarity, const std::u32string& wanted);

}  // namespace tessivar
