// Reading an entry as a query, on arbitrary bytes, compared with a plain reading of the grammar
// that query.h states, done here on its own: the words cut at ASCII spaces, tabs and U+3000,
// each read as its minus, its field and its text (quoted or not); a field with nothing after it
// taking the next word unless that has a minus or a field (else it is the query's bare field);
// plain words of letters going on a term of letters before them; no term empty.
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
    BareField b{field.minus + field.marker, fieldOf(field.marker), next ? next->typed : "", "", ""};
    if (next && !next->minus.empty() && next->marker.empty()) {
      b.asNot = next->minus + field.marker + next->typed.substr(next->minus.size());
      const std::string text = next->minus + next->text;
      b.quoted = text.find('"') == text.npos ? b.typed + "\"" + text + "\""
                                             : b.typed + "\u201C" + text + "\u201D";
    }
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string entry(reinterpret_cast<const char*>(data), size);
  const Query query = parseQuery(entry);
  for (const Term& term : query.terms) FUZZ_CHECK(!term.text.empty());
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
