// Matchers: one per mode of search, each turning an entry into what to look for in the text and
// yielding the lines that hold it. The search knows nothing of consoles: a hit is a line, what it
// cost, and the bytes to mark.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anthology/poem_index.h"
#include "anthology/texts.h"
#include "search/find.h"
#include "text/span.h"

namespace tessivar {

// One hit line: how far the best match in it is from the entry (0 for a match as typed; in fuzzy
// search, in halves of a difference: fuzzyMatcher()), and
// the bytes of that match within the text (offsets into texts.all()): inside the line, or, for
// a loose or fuzzy match that runs across line breaks (given poems), from where it starts in the
// line to where it ends in a later line of the same poem's body, the breaks between included.
struct Hit {
  Line line;
  unsigned cost = 0;
  std::vector<Span> spans;
};

// A match measured within some bytes alone (Matcher::within()): its cost, as a hit's, and its
// stored bytes (offsets into texts.all()).
struct Measured {
  unsigned cost = 0;
  Span span;
};

// The hits of one entry, found one by one in file order.
class Matcher {
 public:
  virtual ~Matcher() = default;
  // The next hit line after the last one yielded (the first, at the start), or nullopt when
  // there is none: the text is read about once over all the calls.
  virtual std::optional<Hit> next() = 0;
  // What is marked in `line` (any line of the text) when it is shown, as offsets into
  // texts.all(), inside the line, left to right and not overlapping: in exact and loose search
  // every stretch that matches the entry, in fuzzy search the nearest one (see fuzzyMatcher()).
  // Given poems, a loose or fuzzy match that runs across line breaks is marked in each line it
  // covers: the parts inside `line` of the matches that start in it (its hit's, in fuzzy search)
  // and of those that start in an earlier line of its body and run into it, overlapping parts
  // merged. Cheap when a poem's lines are asked about one after another.
  virtual std::vector<Span> marks(const Line& line) const = 0;
  // The match that a line holding only the stored bytes `part` (a stretch of one line, from a
  // character's start to a character's end) would be a hit for, measured as next() measures such
  // a line: the first match (the longest there) in exact and loose search, the nearest stretch
  // within the budget in fuzzy search; nullopt when `part` holds none. So a title's own match
  // ranks a title line's hit (Order::kTitlesFirst), whatever runs on into its author. The same
  // answer whenever it is asked: it keeps nothing that next() or marks() use.
  virtual std::optional<Measured> within(Span part) const = 0;
};

// Which lines a loose or fuzzy search takes as candidates (Candidates). kChosen: as it chooses. The
// others force its choice where it has one (they give the same hits, but for the time taken):
// kEveryLine, every line; kKeyLines, only the lines with a key, unless a form has none. kNone: no
// line, for a matcher that is only asked for marks() (a word of a query looked for in the poems
// that another word is found in): next() yields nothing, and what a walk needs is never made.
enum class Walk { kChosen, kEveryLine, kKeyLines, kNone };

// Every matcher reads `texts`, which must outlive it, and `rarity` only while it is made. Loose
// and fuzzy search take as candidates the lines that `walk` says (Candidates): the hits are the
// same whichever it is. Given `poems` (the reader options), which must outlive it too, a loose or
// fuzzy match may run across any number of the line breaks of a poem's body
// (PoemIndex::bodyStart() to its end), which fold to nothing like punctuation, as do the lines
// between that hold nothing else: a title line or heading line is joined to nothing, and nothing
// runs past a poem's end. The hit is the line where the match starts; each line is tested on a
// window of itself and the lines after it, as far as a match could reach, so that no poem is
// folded whole. Without `poems`, every match lies inside one line. Given `stop`, which must
// outlive it, a loose or fuzzy matcher yields no more hits soon after it is set (Search::stop,
// source.h): its walk over the candidates looks at it every few thousand lines.

// Lines that hold `entry` (UTF-8, not empty) exactly as typed. An entry that the code page can't
// spell, or that holds a line break, is in no line.
std::unique_ptr<Matcher> exactMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry);

// Lines whose folded text (fold.h) holds the folded entry, or, for an entry with Latin letters in
// it, a run of characters that one of the ways to read it as pinyin admits position by position
// (formsOf(), pinyin.h); an entry that folds to nothing, that holds a line break, or that holds
// U+FFFD (bytes that were not text) is in no line. Given poems, a line is a hit when such a match
// starts in it, in its folded text followed by that of the next lines of its body. A hit's span
// runs from the first to the last stored character of the match (the first to start, and the
// longest there), punctuation (and line breaks) inside it included.
std::unique_ptr<Matcher> looseMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry, Walk walk = Walk::kChosen,
                                      const PoemIndex* poems = nullptr,
                                      const std::atomic<bool>* stop = nullptr);

// How many halves of a difference fuzzy search allows for an entry that folds to `length` (> 0)
// characters (a slip, slips.h, costs one; any other difference two, a whole one): when `asked`, as
// many as that many whole differences; else one, a slip, for an entry of two to four characters,
// none for one character, and for a longer one a whole difference for every five characters but
// no more than nine (an entry of thousands of characters would otherwise cost minutes a line).
// Never more whole differences than leave most of the entry's characters the same (at most
// ceil(length / 2) - 1 of them), but a slip more than those: at most 2 * (ceil(length / 2) - 1)
// + 1 halves.
unsigned fuzzyBudget(std::size_t length, std::optional<unsigned> asked);

// Lines with a stretch of folded text (fold.h) within fuzzyBudget(n, asked) halves of the folded
// entry of n characters, or of some way to read it as pinyin, n then being the fewest positions
// of any such way (each syllable or initial one, and a run of letters that reads neither way one
// that no character is; the folded entry then gets no more halves than its pinyin, unless it has
// such a run), by edit distance in halves (nearest()): a character replaced by one of its slips
// (slipsOf(): a homophone, or at a syllable's position a character of a near syllable) one half,
// any other character replaced, left out or added two. Given poems, the stretches of a line are
// those that start in it, not with an added character, and may run on into the following lines of
// its body. A hit's cost is the least such number of halves in its line over the ways, and its span
// runs from the first to the last stored character of the nearest stretch (the first of the
// nearest, and the longest of those; see nearest()), punctuation inside it included; marks() gives
// that same span (given poems, its part in each line it covers). A U+FFFD in the entry (bytes that
// were not text) matches no character; an entry that folds to nothing is in no line.
std::unique_ptr<Matcher> fuzzyMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry, std::optional<unsigned> asked,
                                      Walk walk = Walk::kChosen, const PoemIndex* poems = nullptr,
                                      const std::atomic<bool>* stop = nullptr);

}  // namespace tessivar
