// Reading an entry as a query, on arbitrary bytes, compared with a plain reading of the grammar
// that query.h states, done here on its own: the words cut at ASCII spaces, tabs and U+3000,
// each read as its minus, its field and its text (quoted or not); a field with nothing after it
// taking the next word unless that has a minus or a field (else it is the query's bare field);
// plain words of letters going on a term of letters before them; no term empty.
//
// Apart from that model, a check that leans on neither it nor the parser's way of cutting words:
// every word of the entry is accounted for, in order, by the terms the parser gave. A word is
// the entry's bytes between separators, or, after its minus and field, a quotation up to its
// closing mark; each is a whole term (less its minus and field, and less the quotation marks),
// one of a run of plain words that make one term joined by single spaces, the field of the word
// after it, or a field that takes nothing (the query's bare field, the first of them), and the
// term's field and NOT are those its words were typed with. A quoted word with nothing in it is
// no word.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "search/query.h"
#include "text/utf8.h"

namespace {

using namespace tessivar;

bool separator(std::string_view rest) {
  return rest.starts_with(" ") || rest.starts_with("\t") || rest.starts_with("\u3000");
}

struct Word {
  std::size_t at = 0;  // where it starts in the entry
  std::string typed, minus, marker, text;
  bool quoted = false;
};

std::vector<Word> wordsOf(std::string_view entry) {
  std::vector<Word> words;
  std::size_t k = 0;
  while (k < entry.size()) {
    if (separator(entry.substr(k))) {
      k += entry[k] == ' ' || entry[k] == '\t' ? 1 : 3;
      continue;
    }
    Word word;
    word.at = k;
    for (const char* minus : {"-", "\uFF0D"}) {
      const std::string_view m = minus;
      if (entry.substr(k).starts_with(m) && k + m.size() < entry.size() &&
          !separator(entry.substr(k + m.size()))) {
        word.minus = m;
        k += m.size();
        break;
      }
    }
    for (const char* marker : {"作者:", "作者：", "题:", "题："})
      if (entry.substr(k).starts_with(marker)) {
        word.marker = marker;
        k += word.marker.size();
        break;
      }
    std::size_t end = entry.npos;
    for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"\"", "\""},
                                      {"\u201C", "\u201D"},
                                      {"\uFF02", "\uFF02"}})
      if (entry.substr(k).starts_with(open)) {
        end = entry.find(close, k + open.size());
        if (end != entry.npos) {
          word.text = entry.substr(k + open.size(), end - k - open.size());
          word.quoted = true;
          k = end + close.size();
        }
        break;
      }
    if (!word.quoted) {
      const std::size_t from = k;
      while (k < entry.size() && !separator(entry.substr(k))) ++k;
      word.text = entry.substr(from, k - from);
    }
    word.typed = entry.substr(word.at, k - word.at);
    words.push_back(word);
  }
  return words;
}

// Latin letters as pinyin is typed, a letter among them (the parser's own rule, which
// query_test's table holds it to).
bool letters(std::string_view text) {
  bool letter = false;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = utf8Next(text, at);
    const bool digit = (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９');
    const bool mark = c >= 0x300 && c <= 0x36F;
    const bool latin = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                       (c >= U'ａ' && c <= U'ｚ') || (c >= U'Ａ' && c <= U'Ｚ') ||
                       (c >= 0xC0 && c <= 0x2AF && c != 0xD7 && c != 0xF7);
    if (!latin && !digit && !mark && c != U'\'' && c != U':') return false;
    letter = letter || latin;
  }
  return letter;
}

Field fieldOf(const std::string& marker) {
  if (marker.empty()) return Field::kAny;
  return marker.starts_with("作者") ? Field::kAuthor : Field::kTitle;
}

Query model(const std::string& entry) {
  Query query;
  const std::vector<Word> words = wordsOf(entry);
  const auto bare = [&](const Word& field, const Word* next) {
    if (query.bare) return;
    BareField b{field.minus + field.marker, fieldOf(field.marker), next ? next->typed : "", ""};
    if (next && !next->minus.empty() && next->marker.empty())
      b.asNot = next->minus + field.marker + next->typed.substr(next->minus.size());
    query.bare = b;
  };
  bool joinable = false;              // the last term is letters, not quoted
  std::size_t lastAt = 0;             // where the last term starts
  std::optional<std::size_t> joined;  // the term that notJoined is
  for (std::size_t w = 0; w < words.size(); ++w) {
    const Word& word = words[w];
    if (!word.marker.empty() && word.text.empty()) {
      joinable = false;
      const Word* next = w + 1 < words.size() ? &words[w + 1] : nullptr;
      if (word.quoted || !next || !next->minus.empty() || !next->marker.empty()) {
        bare(word, word.quoted ? nullptr : next);
        continue;
      }
      ++w;
      if (next->text.empty()) {
        bare(word, next);
        continue;
      }
      query.terms.push_back({next->text, fieldOf(word.marker), !word.minus.empty()});
      joinable = !next->quoted && letters(next->text);
      lastAt = word.at;
      continue;
    }
    if (word.text.empty()) {
      joinable = false;
      continue;
    }
    if (joinable && word.minus.empty() && word.marker.empty() && !word.quoted &&
        letters(word.text)) {
      Term& last = query.terms.back();
      last.text += " " + word.text;
      if (last.negated && (!joined || *joined == query.terms.size() - 1)) {
        joined = query.terms.size() - 1;
        query.notJoined = entry.substr(lastAt, word.at + word.typed.size() - lastAt);
      }
      continue;
    }
    query.terms.push_back({word.text, fieldOf(word.marker), !word.minus.empty()});
    joinable = !word.quoted && letters(word.text);
    lastAt = word.at;
  }
  return query;
}

// One word of the entry as the check reads it: its minus and field as typed, and its text.
struct Typed {
  std::string minus, field, text;
  bool quoted = false;
};

// The entry cut at its separators, a quotation kept whole: after a word's minus (one that has
// more after it) and field, an opening mark whose closing mark comes later runs the word to it.
std::vector<Typed> typedWords(std::string_view entry) {
  const auto separatorAt = [&](std::size_t k) {
    return entry[k] == ' ' || entry[k] == '\t' || entry.substr(k).starts_with("\u3000");
  };
  const auto take = [&](std::size_t& k, std::string_view what) {
    if (!entry.substr(k).starts_with(what)) return false;
    k += what.size();
    return true;
  };
  std::vector<Typed> words;
  std::size_t k = 0;
  while (k < entry.size()) {
    if (separatorAt(k)) {
      k += entry[k] == '\xE3' ? 3 : 1;
      continue;
    }
    Typed word;
    const std::size_t start = k;
    if ((take(k, "-") || take(k, "\uFF0D")) && (k == entry.size() || separatorAt(k))) k = start;
    word.minus = entry.substr(start, k - start);
    const std::size_t fieldAt = k;
    if (take(k, "作者") || take(k, "题")) {
      if (take(k, ":") || take(k, "\uFF1A"))
        word.field = entry.substr(fieldAt, k - fieldAt);
      else
        k = fieldAt;
    }
    const std::size_t textAt = k;
    std::size_t close = entry.npos, closeSize = 0;
    if (take(k, "\"")) {
      close = entry.find('"', k), closeSize = 1;
    } else if (take(k, "\u201C")) {
      close = entry.find("\u201D", k), closeSize = 3;
    } else if (take(k, "\uFF02")) {
      close = entry.find("\uFF02", k), closeSize = 3;
    }
    if (close != entry.npos) {
      word.text = entry.substr(k, close - k);
      word.quoted = true;
      k = close + closeSize;
    } else {
      k = textAt;
      while (k < entry.size() && !separatorAt(k)) ++k;
      word.text = entry.substr(textAt, k - textAt);
    }
    words.push_back(word);
  }
  return words;
}

// Checks that the words of `entry` are accounted for by `query`'s terms and bare field.
void accountFor(const std::string& entry, const Query& query) {
  const std::vector<Typed> words = typedWords(entry);
  std::size_t term = 0;
  std::string rest;              // what the term begun is still to take from plain words
  const Typed* field = nullptr;  // a field with nothing after it, waiting for the next word
  std::optional<std::string> bare;
  const auto isBare = [&](const Typed& word) {
    if (!bare) bare = word.minus + word.field;
  };
  for (const Typed& word : words) {
    if (!rest.empty()) {
      // A run of plain words joined into one term goes on only with plain words.
      FUZZ_CHECK(word.minus.empty() && word.field.empty() && !word.quoted);
      FUZZ_CHECK(rest == word.text || rest.starts_with(word.text + " "));
      rest = rest.size() == word.text.size() ? "" : rest.substr(word.text.size() + 1);
      continue;
    }
    const Typed* by = &word;
    if (field) {
      // The field before takes this word when the next term is of this word, typed in that field.
      const bool takes = word.minus.empty() && word.field.empty() && !word.text.empty() &&
                         term < query.terms.size() &&
                         query.terms[term].field == fieldOf(field->field) &&
                         (query.terms[term].text == word.text ||
                          (!word.quoted && query.terms[term].text.starts_with(word.text + " ")));
      if (takes)
        by = field;
      else
        isBare(*field);
      field = nullptr;
    }
    if (word.text.empty()) {
      if (word.field.empty()) continue;  // `""`, no word
      if (word.quoted)
        isBare(word);  // `作者:""`
      else
        field = &word;
      continue;
    }
    FUZZ_CHECK(term < query.terms.size());
    const Term& t = query.terms[term++];
    FUZZ_CHECK(t.field == fieldOf(by->field));
    FUZZ_CHECK(t.negated == !by->minus.empty());
    if (t.text == word.text) continue;
    FUZZ_CHECK(!word.quoted && t.text.starts_with(word.text + " "));
    rest = t.text.substr(word.text.size() + 1);
  }
  if (field) isBare(*field);
  FUZZ_CHECK(rest.empty());
  FUZZ_CHECK(term == query.terms.size());
  FUZZ_CHECK(bare.has_value() == query.bare.has_value());
  if (bare) FUZZ_CHECK(*bare == query.bare->typed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string entry(reinterpret_cast<const char*>(data), size);
  const Query query = parseQuery(entry);
  for (const Term& term : query.terms) FUZZ_CHECK(!term.text.empty());
  accountFor(entry, query);
  const Query expected = model(entry);
  if (query.terms != expected.terms || query.bare != expected.bare ||
      query.notJoined != expected.notJoined) {
    std::fprintf(stderr, "terms: %zu, the model's %zu\n", query.terms.size(),
                 expected.terms.size());
    for (std::size_t k = 0; k < query.terms.size() || k < expected.terms.size(); ++k)
      std::fprintf(stderr, "  [%s] [%s]\n",
                   k < query.terms.size() ? query.terms[k].text.c_str() : "",
                   k < expected.terms.size() ? expected.terms[k].text.c_str() : "");
    FUZZ_CHECK(query.terms == expected.terms);
    FUZZ_CHECK(query.bare == expected.bare);
    FUZZ_CHECK(query.notJoined == expected.notJoined);
  }
  return 0;
}
