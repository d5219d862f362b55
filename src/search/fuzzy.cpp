// Fuzzy search: a line is a hit when a stretch of its folded text (fold.h) is within a few edits
// of the folded entry, or of one of the ways to read it as pinyin (pinyin.h, graph/lattice.h),
// each syllable one position, with the differences allowed for the fewest positions of a way,
// counted in halves: a slip (slips.h) costs one, any other difference two.
//
// Each form is cut, at nodes that its every way passes, into one piece more than the halves
// allowed: a match within B halves differs from its way at no more than B positions (a slip at
// one, a whole difference at one or none), so it can't touch every piece, and holds some piece of
// its way as it stands (the pigeonhole). Cutting into fewer pieces (one more than the whole
// differences) would need keys that admit every slip of their positions, hundreds of spellings
// for a common syllable: more candidates than the extra pieces' keys bring. Candidates are the
// lines that hold a spelling of some piece's key (positions that each of its ways takes one of, as
// rare as can be), found for every piece in one pass over the text; a candidate that holds too few
// of a way's positions, or no piece whole, is passed over before it is converted; the others are
// folded and measured by nearest(). A form in pinyin with too few such nodes to cut has every line
// tested. The text is never copied or folded whole.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "fold/fold.h"
#include "platform/codepage.h"
#include "search/candidates.h"
#include "search/cross_lines.h"
#include "search/distance.h"
#include "search/folded_line.h"
#include "search/forms.h"
#include "search/matcher.h"
#include "search/plan.h"
#include "search/presence.h"
#include "search/slips.h"

namespace tessivar {
namespace {

// What stands in the entry for U+FFFD: a value that no character folds to, so it matches none.
constexpr char32_t kNoCharacter = kDropped + 1;

// The code points whose admission by a form's positions is kept as a bit: the planes of CJK
// characters and all below them.
constexpr char32_t kAdmittedEnd = 0x40000;

// Characters below kAdmittedEnd as bits, from the least of them to the greatest: a form of a few
// characters holds a few kilobytes at most, where bits for every code point (32 KB) took most of
// the memory of a query of thousands of words; and one look-up, on the path that folds and
// measures windows, where bits in blocks of the ranges held took 4% more of a fuzzy query in
// pinyin.
class Admitted {
 public:
  Admitted() = default;
  explicit Admitted(const Lattice& lattice) {
    char32_t least = kAdmittedEnd, most = 0;
    for (const std::u32string& position : lattice.positions)
      for (const char32_t c : position)
        if (c < kAdmittedEnd) {
          least = std::min(least, c);
          most = std::max(most, c);
        }
    if (least > most) return;
    least_ = least;
    bits_.assign(most - least + 1, false);
    for (const std::u32string& position : lattice.positions)
      for (const char32_t c : position)
        if (c < kAdmittedEnd) bits_[c - least] = true;
  }
  // Whether `c` (< kAdmittedEnd) is admitted.
  bool has(char32_t c) const { return c - least_ < bits_.size() && bits_[c - least_]; }

 private:
  char32_t least_ = 0;
  std::vector<bool> bits_;
};

class Fuzzy : public Matcher {
 public:
  Fuzzy(const Texts& texts, const Rarity& rarity, std::vector<Lattice> lattices,
        std::vector<std::vector<std::u32string>> slips, std::optional<unsigned> asked, Walk walk,
        const PoemIndex* poems, const std::atomic<bool>* stop)
      : texts_(texts) {
    // The first form is the entry's folded text. An entry that folds to nothing is in no line,
    // nor is one that holds a line break: the text's line breaks fold to nothing.
    if (lattices.front().edges.empty() || holdsAnyOf(lattices.front(), U"\r\n")) return;
    const PositionSets sets = positionSets(lattices, texts.codepage, rarity);
    // Every form is tested by presence_, each spelled position a bit, the rarest first: forms in
    // pinyin, whose positions may have hundreds of spellings, and the entry's folded text too,
    // whose pieces of two characters (one more piece than halves allowed) passed so many lines
    // that searching them substring by substring took 45% of a ten-character verse's time, and
    // the one pass of presence_ over a window tells every position at once (1.8 times faster).
    // Without a test, no position is spelled, and no piece kept.
    // Only a walk tests bytes: a matcher asked only for marks keeps no test, whose tables (64 KB,
    // and 512 KB while they are made) took most of the memory of a query of thousands of words.
    const bool walks = walk != Walk::kNone;
    const PresenceTest test =
        presenceTest(sets, walks ? sets.spelled() : std::vector<bool>(sets.cost.size(), false));
    presence_ = test.presence;
    std::vector<bool> key(sets.cost.size(), false);  // the sets of each piece's key positions
    bool keyless = false;
    // The entry's letters get no more differences than its pinyin, whose positions are fewer;
    // unless a run of them is no pinyin (kNoReading, a position of no character): the letters of
    // `Huang Tingjan` keep what a misspelled name is allowed.
    const bool pinyin =
        lattices.size() > 1 &&
        !std::any_of(lattices[1].positions.begin(), lattices[1].positions.end(),
                     [](const std::u32string& p) { return p.size() == 1 && p[0] == kNoCharacter; });
    const unsigned cap = pinyin ? fuzzyBudget(shortest(lattices[1]), asked) : ~0u;
    for (std::size_t k = 0; k < lattices.size(); ++k) {
      Form form = formOf(std::move(lattices[k]), sets, test.bits, asked, key, cap);
      form.slips = std::move(slips[k]);
      // A form cut into pieces none of which the code page can spell is in no line.
      if (form.cut && form.pieces.empty()) continue;
      keyless |= !form.cut;
      forms_.push_back(std::move(form));
    }
    if (forms_.empty()) return;
    inSomeLine_ = true;
    if (walks)
      lines_.emplace(
          texts, rarity, sets.spellingsOf(key),
          Candidates::Search{.keyless = keyless, .presence = presence_.has_value(), .stop = stop},
          walk);
    if (poems) {
      // A stretch's most folded characters (the longest way and the characters added, at most
      // one for every two halves), and the most before a key: a match holds some piece, and so
      // its key, as it stands.
      std::size_t reach = 0, back = 0;
      for (const Form& form : forms_) {
        const std::vector<std::size_t> most = longestTo(form.lattice);
        const std::vector<std::size_t> set = sets.of(form.lattice);  // of each position
        reach = std::max(reach, most.back() + form.most / 2);
        for (const Lattice::Edge& edge : form.lattice.edges)
          if (key[set[edge.position]]) back = std::max(back, most[edge.from] + form.most / 2);
      }
      cross_.emplace(texts, *poems, reach, back);
      marks_.emplace([this](const Line& line) {
        std::vector<Span> spans;
        if (std::optional<Hit> hit = startingIn(line, false)) spans = std::move(hit->spans);
        return spans;
      });
    }
  }

  std::optional<Hit> next() override {
    if (!lines_) return std::nullopt;
    if (cross_) {
      const auto holds = [this](std::string_view bytes) { return mayHold(bytes); };
      while (const std::optional<Line> line = cross_->nextTested(*lines_, holds))
        if (std::optional<Hit> hit = startingIn(*line, true)) return hit;
      return std::nullopt;
    }
    while (const std::optional<Line> line = lines_->next()) {
      // Each folded character is at least one stored byte: a line too short for the nearest
      // possible match, or without any piece whole, is no hit and costs no conversion.
      if (!mayHold(texts_.all().substr(line->start, line->end - line->start))) continue;
      const std::optional<Nearest> near = nearestWay(foldedLine(texts_, *line, false).text);
      if (!near) continue;
      return Hit{*line, near->cost, marks(*line)};
    }
    return std::nullopt;
  }

  std::vector<Span> marks(const Line& line) const override {
    if (!inSomeLine_) return {};
    if (cross_) return marks_->marks(*cross_, texts_, line);
    const Folded folded = foldedLine(texts_, line, true);
    const std::optional<Nearest> near = nearestWay(folded.text);
    if (!near) return {};
    return {{folded.from[near->start].start, folded.from[near->end - 1].end}};
  }

  std::optional<Measured> within(Span part) const override {
    if (!inSomeLine_) return std::nullopt;
    // As in next(): bytes that can't hold a match cost no conversion.
    if (!mayHold(texts_.all().substr(part.start, part.end - part.start))) return std::nullopt;
    // A slice at a time, as in loose search; the nearest over all slices, the first among equals:
    // a later slice's stretches start later.
    std::optional<Measured> best;
    const std::size_t keep = cross_ ? cross_->reach() - 1 : std::u32string::npos;
    foldInSlices(texts_, part, keep, [&](const Folded& folded, std::size_t first) {
      const std::optional<Nearest> near = nearestWay(folded.text, first);
      if (near && (!best || near->cost < best->cost))
        best =
            Measured{near->cost, {folded.from[near->start].start, folded.from[near->end - 1].end}};
      return best && best->cost == 0;
    });
    return best;
  }

 private:
  // A piece of a form: its part between two nodes that every way passes: a match holds some piece
  // of its way as it stands.
  struct Piece {
    std::uint32_t from, to;
    std::uint64_t need = 0;  // the bits of presence_ of its edges
  };

  struct Form {
    Lattice lattice;
    std::size_t shortest = 0;           // the fewest positions of a way
    unsigned most = 0;                  // the halves allowed (fuzzyBudget()): by the shortest way
    std::vector<std::u32string> slips;  // of each position: slipsOf()
    // The characters that some position admits, as bits by code point (those from kAdmittedEnd
    // on counted as admitted), and the most characters a stretch within the budget covers.
    Admitted admitted;
    std::size_t widest = 0;
    bool cut = false;           // whether it is cut into pieces (else every line is tested)
    std::vector<Piece> pieces;  // those that the code page can spell
    // The bits of presence_ of each edge (0: not tested) and of those that every way takes, and
    // whether the code page spells an edge's position.
    EdgeBits bits;
    std::vector<bool> spelled;
  };

  // `lattice` as a form, allowed the halves that `asked` gives its shortest way (at most `cap`):
  // cut into one piece more than those, as even as can be (the pigeonhole), unless it has too
  // few nodes that every way passes, and keeping the pieces that the code page can spell, each of
  // whose key's sets `key` gets marked. `bits`: the bit of presence_ of each set.
  static Form formOf(Lattice lattice, const PositionSets& sets,
                     const std::vector<std::uint64_t>& bits, std::optional<unsigned> asked,
                     std::vector<bool>& key, unsigned cap) {
    Form form;
    const std::vector<std::size_t> set = sets.of(lattice);  // of each position
    const std::vector<bool> spelled = sets.spelled(set);
    form.shortest = shortest(lattice);
    form.most = std::min(fuzzyBudget(form.shortest, asked), cap);
    form.bits = edgeBits(lattice, set, bits);
    for (const Lattice::Edge& edge : lattice.edges) form.spelled.push_back(spelled[edge.position]);
    const auto cut = evenPieces(lattice, form.most + 1);
    form.cut = !cut.empty();
    for (const auto& [from, to] : cut) {
      // A piece with no way that the code page can spell is in no line as it stands.
      if (!reaches(lattice, from, to,
                   [&](std::uint32_t e) { return spelled[lattice.edges[e].position]; }))
        continue;
      Piece piece{from, to, 0};
      for (const std::uint32_t p : keyOf(lattice, from, to, sets, set)) key[set[p]] = true;
      for (std::uint32_t e = lattice.out[from]; e < lattice.out[to]; ++e)
        piece.need |= form.bits.need[e];
      form.pieces.push_back(piece);
    }
    form.admitted = Admitted(lattice);
    form.widest = longestTo(lattice).back() + form.most / 2;
    form.lattice = std::move(lattice);
    return form;
  }

  // Whether some stretch of `text` that starts before `startsBefore` and is no wider than a match
  // of `form` holds enough characters that its positions admit: a match within `most` halves
  // differs from its way at `most` positions at most, so it holds the rest as they stand, at
  // least shortest - most of them. Counted on the folded text before the edit distance, which
  // took two thirds of the time of an entry of common syllables, most of it on lines that hold
  // a few of its characters scattered.
  static bool enoughAdmitted(const Form& form, std::u32string_view text, std::size_t startsBefore) {
    if (form.shortest <= form.most) return true;
    const std::size_t need = form.shortest - form.most;
    const auto in = [&](char32_t c) { return c >= kAdmittedEnd || form.admitted.has(c); };
    // A window of `widest` characters slid over the starts allowed.
    std::size_t count = 0;
    const std::size_t starts = std::min(startsBefore, text.size());
    for (std::size_t j = 0; j < text.size(); ++j) {
      if (j >= form.widest) {
        if (j - form.widest >= starts) break;
        count -= in(text[j - form.widest]) ? 1 : 0;
      }
      if (in(text[j]) && ++count >= need) return true;
    }
    return false;
  }

  // Whether `text` (a line's stored bytes) may hold a match of some form: long enough for it,
  // holding some spelling of all but `most` positions of one of its ways (each position that
  // differs costs a half at least), and of each position of one of its pieces, anywhere: a quick
  // test that no hit fails.
  bool mayHold(std::string_view text) const {
    // No byte test without the presence bits, which a matcher that walks no lines doesn't make.
    const bool test = presence_ && texts_.codepage.spellsOnce();
    const std::uint64_t held = test ? presence_->held(text) : 0;
    return std::any_of(forms_.begin(), forms_.end(), [&](const Form& form) {
      // At most one left out for every two halves.
      if (text.size() + form.most / 2 < form.shortest) return false;
      if (!test) return true;
      // A match within `most` halves takes all but `most` positions of its way as they stand, and
      // the line holds those.
      if (!allButMost(form, held)) return false;
      // A form too short for its pieces (a slip allowed in every position) has every line tested.
      if (!form.cut) return true;
      const Lattice& lattice = form.lattice;
      return std::any_of(form.pieces.begin(), form.pieces.end(), [&](const Piece& piece) {
        // A piece of a chain holds all its positions, which the code page spells.
        return lattice.chain() ? (held & piece.need) == piece.need
                               : reaches(lattice, piece.from, piece.to,
                                         [&](std::uint32_t e) { return edgeHeld(form, held, e); });
      });
    });
  }

  // Whether a line whose bytes hold the bits `held` of presence_ holds the position of edge `e` of
  // `form`.
  static bool edgeHeld(const Form& form, std::uint64_t held, std::uint32_t e) {
    return form.spelled[e] && (held & form.bits.need[e]) == form.bits.need[e];
  }

  // Whether a line whose bytes hold the bits `held` of presence_ holds all but `most` positions of
  // one of the ways of `form`: told first of the positions that every way takes (each distinct bit
  // at least one), then, of a lattice that is more than a chain, of every way. Most lines pass for
  // an entry of common syllables, and following the lattice for each took half as long again as
  // the whole search.
  static bool allButMost(const Form& form, std::uint64_t held) {
    return static_cast<unsigned>(std::popcount(form.bits.common & ~held)) <= form.most &&
           (form.lattice.chain() || fewestRefused(form.lattice, [&](std::uint32_t e) {
                                      return edgeHeld(form, held, e);
                                    }) <= form.most);
  }

  // The hit of the nearest stretch that starts in `line` and runs on across the line breaks of its
  // body, if one is within the budget. `test`: whether the line's bytes are tested first.
  std::optional<Hit> startingIn(const Line& line, bool test) const {
    const std::string_view all = texts_.all();
    // A window whose bytes can't hold a match costs no conversion of the line; nor does a
    // slice's, of a long line.
    const auto holds = [&](std::size_t from, std::size_t to) {
      return mayHold(all.substr(from, to - from));
    };
    if (test && !holds(line.start, cross_->windowEnd(line))) return std::nullopt;
    // The nearest stretch of each slice, the nearest of those and the first among equals: a later
    // slice's stretches start later.
    std::optional<Nearest> best;
    Span nearestIn{};
    for (Span slice = cross_->sliceOf(line, line.start);;
         slice = cross_->sliceOf(line, slice.end)) {
      const bool whole = slice.start == line.start && slice.end == line.end;
      if (whole || !test || holds(slice.start, cross_->windowEnd(line, slice))) {
        const Window plain = cross_->window(line, slice, false);
        if (plain.first != 0)
          if (const std::optional<Nearest> near = nearestWay(plain.folded.text, plain.first);
              near && (!best || near->cost < best->cost)) {
            best = near;
            nearestIn = slice;
          }
      }
      // No later stretch is nearer than one of no difference.
      if (slice.end >= line.end || (best && best->cost == 0)) break;
    }
    if (!best) return std::nullopt;
    const Window each = cross_->window(line, nearestIn, true);
    const std::optional<Nearest> near = nearestWay(each.folded.text, each.first);
    return Hit{line,
               near->cost,
               {{each.folded.from[near->start].start, each.folded.from[near->end - 1].end}}};
  }

  // The nearest stretch of `text` to any form within its budget, among those that start before
  // `startsBefore`: the least cost, then the first start, then the longest.
  std::optional<Nearest> nearestWay(std::u32string_view text,
                                    std::size_t startsBefore = std::u32string_view::npos) const {
    std::optional<Nearest> best;
    for (const Form& form : forms_) {
      if (!enoughAdmitted(form, text, startsBefore)) continue;
      const std::optional<Nearest> near =
          nearest(form.lattice, text, form.most, startsBefore, form.slips);
      if (near &&
          (!best || near->cost < best->cost ||
           (near->cost == best->cost &&
            (near->start < best->start || (near->start == best->start && near->end > best->end)))))
        best = near;
    }
    return best;
  }

  const Texts& texts_;
  bool inSomeLine_ = false;  // false: the entry is in no line
  std::vector<Form> forms_;  // those that may be in some line
  std::optional<Presence> presence_;
  // By each piece's key positions; none: the entry is in no line, or no line is walked.
  std::optional<Candidates> lines_;
  // Given poems: their bodies' lines read as one, and the marks of their hits.
  mutable std::optional<CrossLines> cross_;
  mutable std::optional<CrossMarks> marks_;
};

}  // namespace

unsigned fuzzyBudget(std::size_t length, std::optional<unsigned> asked) {
  if (length == 0) return 0;
  // Whole differences leave most characters the same; one slip more is allowed beyond them.
  const std::size_t most = 2 * ((length + 1) / 2 - 1) + 1;
  constexpr std::size_t kMost = 9;  // as many whole differences as --fuzzy=N allows
  if (asked) return static_cast<unsigned>(std::min<std::size_t>(2 * *asked, most));
  if (length <= 4) return length >= 2 ? 1 : 0;  // a slip: a whole difference would leave too few
  return static_cast<unsigned>(std::min<std::size_t>(2 * std::min(length / 5, kMost), most));
}

std::unique_ptr<Matcher> fuzzyMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry, std::optional<unsigned> asked,
                                      Walk walk, const PoemIndex* poems,
                                      const std::atomic<bool>* stop) {
  std::vector<Lattice> forms = formsOf(entry);
  std::vector<std::vector<std::u32string>> slips;
  for (Lattice& form : forms) {
    slips.push_back(slipsOf(entry, form));
    for (std::u32string& position : form.positions)
      if (position == U"\uFFFD") position = kNoCharacter;
  }
  return std::make_unique<Fuzzy>(texts, rarity, std::move(forms), std::move(slips), asked, walk,
                                 poems, stop);
}

}  // namespace tessivar
