// The search in every code page, on text full of characters spelled across boundaries (see
// codepages.h): a line is a hit exactly when its decoded text holds the decoded entry, which is
// looked for as the query loop does, in its code page's own spelling. The loaded text is the
// file's with every character in its code page's own spelling (Big5's second spellings
// rewritten), so that a search for 十 finds the lines that hold A451 and those that held A2CC.
// The vector scan and the scalar search find the same occurrences, and the scan for any of
// several needles finds the first of them. The same holds of loose search, with folded text; and
// in fuzzy search a line is a hit exactly when a stretch of its folded text is within the budget
// of the folded entry by edit distance in halves (a slip, a homophone of the entry's character or
// at a syllable's position a character of a near syllable, one; any other difference two), with the
// least such distance as its cost. With an entry
// that holds Latin letters, loose and fuzzy search take each way to read it as pinyin too
// (pinyin.h): a line is a hit exactly when some run of its folded characters has, position
// by position, characters of one way (loosely) or is within that way's budget (fuzzily). A few
// letters are added to each alphabet so that entries spell the alphabet's characters: d i (第),
// j i n (尽), and the apostrophe. The ways are read here on their own, not by the program's
// reader (pinyinLattice()) nor by the tests' walker of its paths, so that a fault there can't
// hide: each run of letters is split by recursion over its offsets into syllables that
// isSyllable() knows, tones from marks and digits set by pinyin's own rules, each syllable as
// charactersOf() it; a run that splits into none is, without a tone, initials when each letter may
// be one (isInitial(), zh, ch and sh whole or not) and it has two letters or more, each as
// charactersStarting() it, else its letters or one position that no character takes; an entry
// none of whose runs is syllables or initials has no way in pinyin. The search reads the ways as
// one lattice. The differences allowed for a way in pinyin are those for the fewest positions of
// any, and the folded text gets no more than those unless some way takes a position that no
// character takes.
//
// Byte 0 picks the code page (its low three bits), where the entry comes from (bit 3: from
// the text, else from the input's start) and the differences asked for in fuzzy search (its high
// nibble: 0 to 9, or more for the default, and from 12 the poems mode below); byte 1 how many
// characters the entry takes (up to 6, or with its high bit up to 64, so that its two rare bytes
// lie up to 63 apart); byte 2 where in the text it starts, when taken from there, and how many
// needles are searched for at once. Each further byte is a character of the code page's alphabet.
//
// In the poems mode (the reader options), the alphabet holds a section heading (第三卷) and 】
// too, and the text is read as poems (indexPoems()): each line is in one poem, which starts where
// a reader sees a title line, a heading or the text's start; loose and fuzzy search given the
// poems give the same hits whichever lines they walk, each line once, in file order, every span
// starting in its line and running past it only inside a poem's body, marked where it lies; a
// hit within one line is one given the poems too, and a hit given the poems alone (or cheaper
// there) runs past its line.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "anthology/poem_index.h"
#include "anthology/read.h"
#include "codepages.h"
#include "fold/fold.h"
#include "pinyin/homophones.h"
#include "pinyin/pinyin.h"
#include "search/find.h"
#include "search/matcher.h"
#include "text/utf8.h"

namespace {

using namespace tessivar;
using namespace tessivar::fuzzing;

// The text in the code page as UTF-8; every alphabet is valid text.
std::string utf8(const char* charset, std::string_view bytes) {
  const std::optional<std::string> text = decode(charset, bytes);
  FUZZ_CHECK(text.has_value());
  return *text;
}

// The numbers of the lines that `matcher` yields, each hit's span checked by `check`.
template <typename Check>
std::vector<std::size_t> numbers(const Texts& texts, Matcher& matcher, Check check) {
  std::vector<std::size_t> got;
  while (const std::optional<Hit> hit = matcher.next()) {
    got.push_back(testing::numberOf(texts, hit->line));
    FUZZ_CHECK(hit->spans.size() == 1);
    const Span span = hit->spans.front();
    FUZZ_CHECK(hit->line.start <= span.start && span.end <= hit->line.end);
    check(texts.all().substr(span.start, span.end - span.start));
  }
  return got;
}

// For each position of a way, the folded characters that may stand there.
using Way = std::vector<std::u32string>;

// One letter of a run typed as pinyin: its base letter (ü as v) and the tone its mark gives, 0
// for none.
struct Typed {
  char base;
  unsigned tone;
  char32_t folded;  // as typed
};

// The letter that the folded character `f` types, if it is one: a to z, and the vowels with
// pinyin's tone marks, ü, ɑ and ɡ.
std::optional<Typed> typed(char32_t f) {
  if (f >= U'a' && f <= U'z') return Typed{static_cast<char>(f), 0, f};
  static const std::u32string kMarked[] = {U"āáǎà", U"ēéěè", U"īíǐì", U"ōóǒò", U"ūúǔù", U"ǖǘǚǜ"};
  static const char kBases[] = "aeiouv";
  for (std::size_t v = 0; v < 6; ++v)
    if (const std::size_t tone = kMarked[v].find(f); tone != std::u32string::npos)
      return Typed{kBases[v], static_cast<unsigned>(tone) + 1, f};
  if (f == U'ü') return Typed{'v', 0, f};
  if (f == U'ɑ') return Typed{'a', 0, f};
  if (f == U'ɡ') return Typed{'g', 0, f};
  return std::nullopt;
}

bool vowel(char c) { return std::string_view("aeiouv").find(c) != std::string_view::npos; }

// Where pinyin puts a syllable's tone mark: on a, else on e, else on the o of ou, else on the
// last vowel.
std::size_t markedVowel(std::string_view letters) {
  if (const std::size_t a = letters.find('a'); a != letters.npos) return a;
  if (const std::size_t e = letters.find('e'); e != letters.npos) return e;
  if (const std::size_t ou = letters.find("ou"); ou != letters.npos) return ou;
  std::size_t last = letters.npos;
  for (std::size_t k = 0; k < letters.size(); ++k)
    if (vowel(letters[k])) last = k;
  return last;
}

// The syllable that run[from, to) types, when it is one: its letters a syllable that some
// character reads (ü written u after j, q, x and y), its tone from one mark on the vowel pinyin
// marks, or for the run's last syllable from the digit after the run (`digit`, 0 for none). A
// syllable without a vowel is only a whole run.
std::optional<Syllable> syllableOf(const std::vector<Typed>& run, std::size_t from, std::size_t to,
                                   unsigned digit) {
  std::string letters;
  unsigned tone = 0;
  std::size_t marks = 0, markedAt = 0;
  for (std::size_t k = from; k < to; ++k) {
    letters += run[k].base;
    if (run[k].tone != 0) {
      ++marks;
      tone = run[k].tone;
      markedAt = k - from;
    }
  }
  if (letters.size() > 1 && std::string_view("jqxy").find(letters[0]) != std::string_view::npos &&
      letters[1] == 'v')
    letters[1] = 'u';
  if (!std::any_of(letters.begin(), letters.end(), vowel) && (from != 0 || to != run.size()))
    return std::nullopt;
  if (marks > 1 || (marks == 1 && markedAt != markedVowel(letters))) return std::nullopt;
  if (to == run.size() && digit != 0) {
    if (marks == 1) return std::nullopt;
    tone = digit;
  }
  if (!isSyllable(letters)) return std::nullopt;
  return Syllable{letters, tone};
}

// What an entry is made of, read as pinyin: tokens that stand alone, and runs of letters, each
// with the digit after it.
struct Part {
  std::optional<Token> token;
  std::vector<Typed> run;
  unsigned digit = 0;
  char32_t typedDigit = 0;  // the digit as typed, folded
};

// The entry's parts, or none when it holds no letters.
std::vector<Part> partsOf(std::string_view entry) {
  std::vector<Part> parts;
  std::vector<Typed> run;
  bool letters = false;
  const auto close = [&](unsigned digit, char32_t typedDigit) {
    if (run.empty()) return;
    letters = true;
    parts.push_back({std::nullopt, run, digit, typedDigit});
    run.clear();
  };
  for (std::size_t k = 0; k < entry.size();) {
    const std::size_t n = utf8Length(entry.substr(k));
    const char32_t c = n == 0 ? U'\uFFFD' : utf8Decode(entry.substr(k), n);
    k += n == 0 ? 1 : n;
    const char32_t f = fold(c);
    if (!run.empty() && f >= U'0' && f <= U'5') {
      close(f == U'0' ? 5 : f - U'0', f);
    } else if (const std::optional<Typed> letter = typed(f)) {
      run.push_back(*letter);
    } else {
      close(0, 0);
      // Punctuation and spaces part runs and stand for nothing.
      if (f != kDropped) parts.push_back({Token{std::nullopt, f, {}}, {}, 0, 0});
    }
  }
  close(0, 0);
  if (!letters) parts.clear();
  return parts;
}

using Splits = std::vector<std::vector<Token>>;

// Every split of the part's run from `from` to its end into syllables, at most `most` of them:
// recursion over the offsets where a syllable may end, the splits of each offset's rest made once.
const Splits& splitsFrom(const Part& part, std::size_t from, std::size_t most,
                         std::vector<std::optional<Splits>>& made) {
  std::optional<Splits>& splits = made[from];
  if (splits) return *splits;
  splits.emplace();
  if (from == part.run.size()) {
    splits->push_back({});
    return *splits;
  }
  for (std::size_t to = from + 1; to <= part.run.size(); ++to)
    if (const std::optional<Syllable> syllable = syllableOf(part.run, from, to, part.digit))
      for (const std::vector<Token>& rest : splitsFrom(part, to, most, made)) {
        if (splits->size() == most) return *splits;
        std::vector<Token> way{Token{syllable, 0, {}}};
        way.insert(way.end(), rest.begin(), rest.end());
        splits->push_back(std::move(way));
      }
  return *splits;
}

// Every way to read the part's run from `from` to its end as initials: each letter one, and zh,
// ch and sh one too; at most `most` of them.
Splits initialsFrom(const Part& part, std::size_t from, std::size_t most) {
  if (from == part.run.size()) return {{}};
  Splits out;
  for (std::size_t n = 2; n > 0; --n) {
    if (from + n > part.run.size()) continue;
    std::string initial;
    for (std::size_t k = from; k < from + n; ++k) initial += part.run[k].base;
    if (!isInitial(initial)) continue;
    for (const std::vector<Token>& rest : initialsFrom(part, from + n, most)) {
      if (out.size() == most) return out;
      std::vector<Token> way{Token{std::nullopt, 0, initial}};
      way.insert(way.end(), rest.begin(), rest.end());
      out.push_back(std::move(way));
    }
  }
  return out;
}

// The ways to read `entry` as pinyin, or none when it holds no letters or no run of them reads as
// syllables or initials; nullopt when there are `most` or more.
std::optional<Splits> readWays(std::string_view entry, std::size_t most) {
  Splits ways{{}};
  const std::vector<Part> parts = partsOf(entry);
  bool pinyin = false;
  for (const Part& part : parts) {
    Splits each;
    if (part.token) {
      each.push_back({*part.token});
    } else {
      std::vector<std::optional<Splits>> made(part.run.size() + 1);
      each = splitsFrom(part, 0, most, made);
      const bool toned =
          part.digit != 0 || std::any_of(part.run.begin(), part.run.end(),
                                         [](const Typed& letter) { return letter.tone != 0; });
      // One letter alone is no initials.
      if (each.empty() && !toned && part.run.size() > 1) each = initialsFrom(part, 0, most);
      if (each.empty()) {
        // Its letters as themselves, or one position that no character takes.
        std::vector<Token> letters;
        for (const Typed& letter : part.run) letters.push_back({std::nullopt, letter.folded, {}});
        if (part.typedDigit != 0) letters.push_back({std::nullopt, part.typedDigit, {}});
        each = {{Token{std::nullopt, U'\uFFFD', {}}}, letters};
      } else {
        pinyin = true;
      }
      if (each.size() == most) return std::nullopt;
    }
    if (ways.size() * each.size() >= most) return std::nullopt;
    Splits longer;
    for (const std::vector<Token>& way : ways)
      for (const std::vector<Token>& tail : each) {
        longer.push_back(way);
        longer.back().insert(longer.back().end(), tail.begin(), tail.end());
      }
    ways = std::move(longer);
  }
  return pinyin ? ways : Splits{};
}

// The ways to read `entry`: its folded text, a character at each position, then each way to read
// it as pinyin that every syllable of which some character reads; with each, the number of
// positions by which its differences allowed are set.
std::vector<std::pair<Way, std::size_t>> waysOf(const std::string& entry, const Splits& ways,
                                                std::vector<Way>& slips) {
  std::vector<std::pair<Way, std::size_t>> out;
  Way letters, slipped;
  for (const char32_t c : tessivar::folded(entry)) {
    letters.emplace_back(1, c);
    slipped.push_back(homophonesOf(c));
  }
  out.push_back({letters, letters.size()});
  slips.push_back(slipped);
  std::size_t fewest = SIZE_MAX;
  bool unread = false;  // whether some way takes a position that no character takes
  for (const std::vector<Token>& way : ways) {
    Way read;
    slipped.clear();
    for (const Token& token : way) {
      read.push_back(token.syllable           ? charactersOf(*token.syllable)
                     : !token.initial.empty() ? charactersStarting(token.initial)
                                              : std::u32string(1, token.character));
      slipped.push_back(token.syllable           ? nearCharactersOf({token.syllable->letters})
                        : !token.initial.empty() ? std::u32string()
                                                 : homophonesOf(token.character));
    }
    if (std::none_of(read.begin(), read.end(), [](const auto& p) { return p.empty(); })) {
      fewest = std::min(fewest, read.size());
      unread |= std::find(read.begin(), read.end(), U"\uFFFD") != read.end();
      out.push_back({read, 0});
      slips.push_back(slipped);
    }
  }
  for (std::size_t k = 1; k < out.size(); ++k) out[k].second = fewest;
  // The folded text gets no more differences than the pinyin, unless a run of it is no pinyin.
  if (!unread) out[0].second = std::min(out[0].second, fewest);
  return out;
}

// Whether `c` is one of the characters of a way's position; U+FFFD (bytes that were not text)
// is none.
bool in(const std::u32string& position, char32_t c) {
  return c != U'\uFFFD' && std::find(position.begin(), position.end(), c) != position.end();
}

// What `c` costs at the i-th position of a way whose positions' slips are `slips`, in halves: 0
// when the position admits it, 1 for a slip, 2 for any other character.
std::size_t replacing(const Way& a, const Way& slips, std::size_t i, char32_t c) {
  if (in(a[i], c)) return 0;
  return in(slips[i], c) ? 1 : 2;
}

// The least edit distance in halves between `a` (its slips `slips`) and any stretch of `b`, by the
// plain dynamic programme with the start left free (every cell computed, unlike nearest()).
std::size_t nearestOf(const Way& a, const Way& slips, std::u32string_view b) {
  std::vector<std::size_t> row(a.size() + 1);
  for (std::size_t i = 0; i <= a.size(); ++i) row[i] = 2 * i;
  std::size_t least = 2 * a.size();
  for (const char32_t c : b) {
    std::vector<std::size_t> next(a.size() + 1, 0);
    for (std::size_t i = 1; i <= a.size(); ++i)
      next[i] = std::min({row[i] + 2, next[i - 1] + 2, row[i - 1] + replacing(a, slips, i - 1, c)});
    row = std::move(next);
    least = std::min(least, row[a.size()]);
  }
  return least;
}

// The edit distance in halves between a way and a whole text, by the plain dynamic programme.
std::size_t distance(const Way& a, const Way& slips, std::u32string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = 2 * i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = 2 * j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      d[i][j] = std::min({d[i - 1][j] + 2, d[i][j - 1] + 2,
                          d[i - 1][j - 1] + replacing(a, slips, i - 1, b[j - 1])});
  return d[a.size()][b.size()];
}

// Whether `way` matches `text` at `at`, position by position.
bool matchesAt(const Way& way, std::u32string_view text, std::size_t at) {
  if (at + way.size() > text.size()) return false;
  for (std::size_t k = 0; k < way.size(); ++k)
    if (!in(way[k], text[at + k])) return false;
  return true;
}

// Whether one of `ways` matches the whole of `text`.
bool matchesWhole(const std::vector<Way>& ways, std::u32string_view text) {
  return std::any_of(ways.begin(), ways.end(), [&](const Way& p) {
    return p.size() == text.size() && matchesAt(p, text, 0);
  });
}

// A hit as the poems mode compares them: its line's number, cost and spans, and where its line
// ends.
struct PoemHit {
  std::size_t number;
  unsigned cost;
  std::vector<Span> spans;
  std::size_t lineEnd;

  bool operator==(const PoemHit&) const = default;
};

// Marks of a line: inside it, left to right, none empty, none overlapping.
void checkMarks(const std::vector<Span>& marks, const Line& line) {
  std::size_t after = line.start;
  for (const Span& mark : marks) {
    FUZZ_CHECK(after <= mark.start && mark.start < mark.end && mark.end <= line.end);
    after = mark.end;
  }
}

// The hits of `matcher`, given `poems`: each line once, in file order; each span starts inside
// its line and runs past it only inside the poem's body, from a line of that body; the part of
// the span inside the line is marked there. Every line's marks are checked too.
std::vector<PoemHit> poemHits(const Texts& texts, const PoemIndex& poems, Matcher& matcher) {
  std::vector<PoemHit> hits;
  while (const std::optional<Hit> hit = matcher.next()) {
    const Line& line = hit->line;
    const std::size_t number = testing::numberOf(texts, line);
    FUZZ_CHECK(hits.empty() || hits.back().number < number);
    FUZZ_CHECK(hit->spans.size() == 1);
    const Span span = hit->spans.front();
    FUZZ_CHECK(line.start <= span.start && span.start < line.end && span.start < span.end);
    if (span.end > line.end) {
      const std::size_t poem = poems.poemAt(line.start);
      FUZZ_CHECK(poems.bodyStart(texts, poem) <= line.start && span.end <= poems.end(poem));
    }
    const std::vector<Span> marks = matcher.marks(line);
    const Span inLine{span.start, std::min(span.end, line.end)};
    FUZZ_CHECK(std::any_of(marks.begin(), marks.end(), [&](const Span& mark) {
      return mark.start <= inLine.start && inLine.end <= mark.end;
    }));
    hits.push_back({number, hit->cost, hit->spans, line.end});
  }
  for (std::size_t at = 0; at < texts.all().size();) {
    const Line line = lineFrom(texts, at);
    checkMarks(matcher.marks(line), line);
    at = line.next;
  }
  return hits;
}

// Under the reader options: the poems of the text, and loose and fuzzy search across the line
// breaks of a poem's body. Each line is in one poem, the poems starting at its first line, its
// title lines (【 in the decoded line) and its section headings, in order; a poem's body starts
// after its title line or heading. Every walk gives the same hits. A line that is a hit without
// the poems is one with them, at no greater cost; a line that is a hit only with them, or at a
// lesser cost, has a span that runs past its end.
void checkPoems(const Texts& texts, const std::vector<std::string>& lines, const Rarity& rarity,
                const std::string& wanted, std::optional<unsigned> asked) {
  const std::optional<PoemIndex> indexed = indexPoems(texts);
  FUZZ_CHECK(indexed.has_value());
  const PoemIndex& poems = *indexed;
  const std::string_view all = texts.all();
  FUZZ_CHECK(poems.size == all.size() && poems.kinds.size() == poems.count());
  std::vector<std::size_t> headings;
  std::size_t poem = 0;
  std::size_t i = 0;
  for (std::size_t at = 0; at < all.size(); ++i) {
    const Line line = lineFrom(texts, at);
    at = line.next;
    FUZZ_CHECK(i < lines.size());
    const std::string_view text = body(lines[i]);
    const bool title = text.find("【") != std::string_view::npos;
    const bool heading = isSectionHeading(text);
    if (heading) headings.push_back(line.start);
    FUZZ_CHECK(poems.headingAbove(line.start) ==
               (headings.empty() ? std::nullopt : std::optional<std::size_t>(headings.back())));
    if (i > 0 && (title || heading)) ++poem;
    if (i == 0 || title || heading) {
      FUZZ_CHECK(poem < poems.count() && poems.start(poem) == line.start);
      FUZZ_CHECK(poems.kinds[poem] ==
                 ((title ? PoemIndex::kTitle : 0) | (heading ? PoemIndex::kHeading : 0)));
      FUZZ_CHECK(poems.bodyStart(texts, poem) == (poems.kinds[poem] ? line.next : line.start));
    }
    FUZZ_CHECK(poems.poemAt(line.start) == poem && poems.poemAt(line.next - 1) == poem);
  }
  FUZZ_CHECK(poems.count() == (all.empty() ? 0 : poem + 1));
  FUZZ_CHECK(
      std::equal(headings.begin(), headings.end(), poems.headings.begin(), poems.headings.end()));

  const auto costs = [&](Matcher& matcher) {
    std::vector<std::pair<std::size_t, unsigned>> got;
    while (const std::optional<Hit> hit = matcher.next())
      got.push_back({testing::numberOf(texts, hit->line), hit->cost});
    return got;
  };
  for (const bool fuzzily : {false, true}) {
    const auto make = [&](Walk walk, const PoemIndex* given) {
      return fuzzily ? fuzzyMatcher(texts, rarity, wanted, asked, walk, given)
                     : looseMatcher(texts, rarity, wanted, walk, given);
    };
    const std::vector<PoemHit> hits = poemHits(texts, poems, *make(Walk::kChosen, &poems));
    for (const Walk walk : {Walk::kEveryLine, Walk::kKeyLines})
      FUZZ_CHECK(poemHits(texts, poems, *make(walk, &poems)) == hits);
    const auto within = costs(*make(Walk::kChosen, nullptr));
    std::size_t k = 0;
    for (const PoemHit& hit : hits) {
      while (k < within.size() && within[k].first < hit.number) ++k;
      const bool alone = k < within.size() && within[k].first == hit.number;
      // Every hit within lines is one here too.
      FUZZ_CHECK(!alone || hit.cost <= within[k].second);
      if (!alone || hit.cost < within[k].second) {
        FUZZ_CHECK(hit.spans.front().end > hit.lineEnd);
      }
    }
    std::size_t matched = 0;
    for (const std::pair<std::size_t, unsigned>& alone : within)
      matched += std::any_of(hits.begin(), hits.end(),
                             [&](const PoemHit& hit) { return hit.number == alone.first; });
    FUZZ_CHECK(matched == within.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const Encoding& codepage = pick(data[0] & 7);
  const Codepage chosen = codepageOf(codepage);
  const bool fromText = data[0] & 8;
  const std::size_t length = data[1] & 0x80 ? 1 + data[1] % 64 : 1 + data[1] % 6;
  // A high nibble of 12 or more in byte 0 asks for the default differences; from 12 it reads the
  // text as poems too, with a section heading and 】 added to the alphabet.
  const bool asPoems = data[0] >> 4 >= 12;
  std::vector<std::string> alphabet = codepage.alphabet;
  for (const char* letter : {"d", "i", "j", "n", "'"}) alphabet.push_back(letter);
  if (asPoems)
    for (const char* piece : {"第三卷", "】"})
      if (const std::optional<std::string> spelled = toCharset(codepage.iconv, piece))
        alphabet.push_back(*spelled);
  std::vector<const std::string*> characters;
  for (std::size_t k = 3; k < size; ++k) characters.push_back(&alphabet[data[k] % alphabet.size()]);
  std::string entry, text;
  if (fromText) {
    for (const std::string* c : characters) text += *c;
    const std::size_t first = data[2] % characters.size();
    for (std::size_t k = first; k < characters.size() && k < first + length; ++k)
      entry += *characters[k];
  } else {
    for (std::size_t k = 0; k < characters.size(); ++k)
      (k < length ? entry : text) += *characters[k];
  }
  if (entry.empty() || text.empty()) return 0;

  const std::optional<Texts> texts = index(held(text), chosen).texts;
  FUZZ_CHECK(texts.has_value());
  // Every character in its code page's own spelling: the spelling that reads back as it.
  const std::string decoded = utf8(codepage.iconv, text);
  if (const std::optional<std::string> own = toCharset(codepage.iconv, decoded))
    FUZZ_CHECK(texts->all() == *own);
  FUZZ_CHECK(utf8(codepage.iconv, texts->all()) == decoded);
  const std::optional<unsigned> asked =
      data[0] >> 4 < 10 ? std::optional<unsigned>(data[0] >> 4) : std::nullopt;
  if (asPoems)
    checkPoems(*texts, linesOf(decoded), rarityOf(texts->all()), utf8(codepage.iconv, entry),
               asked);

  std::vector<std::size_t> expected;
  const std::string wanted = utf8(codepage.iconv, entry);
  const std::vector<std::string> lines = linesOf(decoded);
  // U+FFFD stands for bytes that were not text, and an entry that holds it finds nothing.
  if (wanted.find("\uFFFD") == std::string::npos)
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (body(lines[i]).find(wanted) != std::string::npos) expected.push_back(i);

  // As the query loop searches: the entry in its code page's spelling; one with a line break
  // is in no line.
  std::vector<std::size_t> got;
  const std::optional<std::string> spelled = chosen.encode(wanted);
  FUZZ_CHECK(spelled.has_value() == (wanted.find("\uFFFD") == std::string::npos));
  if (spelled && spelled->find_first_of("\r\n") == std::string::npos) {
    const Rarity rarity = rarityOf(texts->all());
    const Needle needle = prepare(*spelled, rarity, chosen);
    const std::unique_ptr<Matcher> exact = exactMatcher(*texts, rarity, wanted);
    got = numbers(*texts, *exact, [&](std::string_view span) { FUZZ_CHECK(span == *spelled); });
    // The vector scan and the scalar search meet the same occurrences, one after another.
    for (std::size_t at = 0;;) {
      const std::size_t next = find(texts->all(), needle, at);
      FUZZ_CHECK(findScalar(texts->all(), needle, at) == next);
      if (next == std::string_view::npos) break;
      std::size_t known = next;
      for (at = next + 1;
           at < texts->all().size() && !chosen.startsCharacter(texts->all(), at, known);)
        ++at;
      if (at >= texts->all().size()) break;
    }
  }
  FUZZ_CHECK(got == expected);

  // Any of several needles in one pass finds the least of find()'s answers for each, and the
  // first needle listed of those found there: the entry, and the input's first characters alone
  // and in pairs, so that some needles begin others (byte 2 sets how many, up to 49).
  std::vector<std::string> pieces{entry};
  for (std::size_t k = 0; k + 1 < characters.size() && pieces.size() <= data[2] % 49; ++k) {
    pieces.push_back(*characters[k]);
    pieces.push_back(*characters[k] + *characters[k + 1]);
  }
  const std::string_view all = texts->all();
  const Rarity rarity = rarityOf(all);
  const Needles needles = prepareAll({pieces.begin(), pieces.end()}, rarity, chosen);
  std::vector<Needle> each;
  for (const std::string& piece : pieces) each.push_back(prepare(piece, rarity, chosen));
  for (std::size_t at = 0;;) {
    Found least{std::string_view::npos, std::string_view::npos};
    for (std::size_t which = 0; which < each.size(); ++which)
      if (const std::size_t found = find(all, each[which], at); found < least.at)
        least = {found, which};
    const Found found = findAny(all, needles, at);
    FUZZ_CHECK(found.at == least.at && found.which == least.which);
    const Found scalar = findAnyScalar(all, needles, at);
    FUZZ_CHECK(scalar.at == least.at && scalar.which == least.which);
    if (found.at == std::string_view::npos) break;
    std::size_t known = found.at;
    for (at = found.at + 1; at < all.size() && !chosen.startsCharacter(all, at, known);) ++at;
    if (at >= all.size()) break;
  }

  const std::u32string folded = tessivar::folded(wanted);
  if (folded.empty()) return 0;
  // The ways in pinyin are listed one by one below: an entry with too many to list is passed
  // over.
  const std::optional<Splits> ways = readWays(wanted, 256);
  if (!ways) return 0;

  // Fuzzily: each line within the budget, with its least differences; the hit's span is the
  // stored text of a stretch at that distance, and what the line's marks give.
  std::vector<Way> slips;  // of each way's positions
  const std::vector<std::pair<Way, std::size_t>> measured = waysOf(wanted, *ways, slips);
  std::vector<Way> everyWay;
  for (const auto& [way, length] : measured) everyWay.push_back(way);
  std::vector<std::pair<std::size_t, unsigned>> near, found;
  // An entry that holds a line break is in no line: a match never spans two.
  const bool breaks = folded.find_first_of(U"\r\n") != std::u32string::npos;
  // The cost of a stretch: its least distance from a way within that way's budget.
  const auto costOf = [&](auto measure) {
    std::size_t least = SIZE_MAX;
    for (std::size_t k = 0; k < measured.size(); ++k)
      if (const std::size_t cost = measure(measured[k].first, slips[k]);
          cost <= fuzzyBudget(measured[k].second, asked))
        least = std::min(least, cost);
    return least;
  };
  for (std::size_t i = 0; i < lines.size() && !breaks; ++i) {
    const std::u32string text = tessivar::folded(body(lines[i]));
    if (const std::size_t cost = costOf(
            [&](const Way& way, const Way& slipped) { return nearestOf(way, slipped, text); });
        cost != SIZE_MAX)
      near.push_back({i, static_cast<unsigned>(cost)});
  }
  const std::unique_ptr<Matcher> fuzzy = fuzzyMatcher(*texts, rarity, wanted, asked);
  while (const std::optional<Hit> hit = fuzzy->next()) {
    found.push_back({testing::numberOf(*texts, hit->line), hit->cost});
    FUZZ_CHECK(hit->spans.size() == 1 && fuzzy->marks(hit->line) == hit->spans);
    const Span span = hit->spans.front();
    FUZZ_CHECK(hit->line.start <= span.start && span.end <= hit->line.end);
    const std::u32string stretch =
        tessivar::folded(utf8(codepage.iconv, all.substr(span.start, span.end - span.start)));
    FUZZ_CHECK(costOf([&](const Way& way, const Way& slipped) {
                 return distance(way, slipped, stretch);
               }) == hit->cost);
  }
  FUZZ_CHECK(found == near);

  // Loosely: a line is a hit exactly when its folded text holds the folded entry.
  if (folded.find(U'\uFFFD') != std::u32string::npos) return 0;
  expected.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u32string text = tessivar::folded(body(lines[i]));
    for (std::size_t at = 0; at < text.size(); ++at)
      if (std::any_of(everyWay.begin(), everyWay.end(),
                      [&](const Way& way) { return matchesAt(way, text, at); })) {
        expected.push_back(i);
        break;
      }
  }
  // A hit's span is the stored text of the match: it folds to characters of one way, position by
  // position.
  const std::unique_ptr<Matcher> loose = looseMatcher(*texts, rarity, wanted);
  FUZZ_CHECK(numbers(*texts, *loose, [&](std::string_view span) {
               FUZZ_CHECK(matchesWhole(everyWay, tessivar::folded(utf8(codepage.iconv, span))));
             }) == expected);
  // What is marked in a shown line: from the left, at each place where some way matches, the
  // longest match there, not overlapping, each mark the stored text of one.
  std::size_t i = 0;
  for (std::size_t at = 0; at < all.size(); ++i) {
    const Line line = lineFrom(*texts, at);
    at = line.next;
    FUZZ_CHECK(i < lines.size());
    const std::u32string text = tessivar::folded(body(lines[i]));
    std::size_t occurrences = 0;
    for (std::size_t k = 0; k < text.size();) {
      std::size_t longest = 0;
      for (const Way& way : everyWay)
        if (way.size() > longest && matchesAt(way, text, k)) longest = way.size();
      if (longest == 0) {
        ++k;
        continue;
      }
      ++occurrences;
      k += longest;
    }
    const std::vector<Span> marks = loose->marks(line);
    FUZZ_CHECK(marks.size() == occurrences);
    for (const Span& mark : marks)
      FUZZ_CHECK(matchesWhole(
          everyWay,
          tessivar::folded(utf8(codepage.iconv, all.substr(mark.start, mark.end - mark.start)))));
  }
  return 0;
}
