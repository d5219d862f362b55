// Reading an entry as a query, on arbitrary bytes: no term is empty, and the terms give back the
// entry's words in order, each whole or less its markers (a leading - or － of a NOT term, a
// field's 作者: or 题:), words of letters joined by single spaces; the words left out are bare
// fields (作者: alone, with or without a minus before it). The words are cut here on their own:
// at ASCII spaces, tabs and U+3000.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "search/query.h"

namespace {

// `text` cut at ASCII spaces, tabs and U+3000, empty pieces dropped; with `spaceOnly`, at ASCII
// spaces alone.
std::vector<std::string> cut(std::string_view text, bool spaceOnly) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t k = 0; k < text.size();) {
    std::size_t width = 0;
    if (text[k] == ' ' || (!spaceOnly && text[k] == '\t'))
      width = 1;
    else if (!spaceOnly && text.substr(k).starts_with("\u3000"))
      width = 3;
    if (width == 0) {
      piece += text[k++];
      continue;
    }
    if (!piece.empty()) pieces.push_back(piece);
    piece.clear();
    k += width;
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

bool oneOf(std::string_view s, std::initializer_list<std::string_view> options) {
  for (const std::string_view option : options)
    if (s == option) return true;
  return false;
}

// What may stand before a term's text in its word: nothing, a minus, a field, or both.
bool marker(std::string_view prefix) {
  if (prefix.starts_with("-"))
    prefix.remove_prefix(1);
  else if (prefix.starts_with("\uFF0D"))
    prefix.remove_prefix(std::string_view("\uFF0D").size());
  return oneOf(prefix, {"", "作者:", "作者：", "题:", "题："});
}

// A word that is a field with nothing after it.
bool bareField(std::string_view word) {
  return !word.empty() && word != "-" && word != "\uFF0D" && marker(word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessivar;
  const std::string entry(reinterpret_cast<const char*>(data), size);
  const Query query = parseQuery(entry);
  std::vector<std::string> pieces;
  for (const Term& term : query.terms) {
    FUZZ_CHECK(!term.text.empty());
    for (const std::string& piece : cut(term.text, true)) pieces.push_back(piece);
  }
  std::size_t next = 0;
  for (const std::string& word : cut(entry, false)) {
    if (next < pieces.size() && word.ends_with(pieces[next]) &&
        marker(std::string_view(word).substr(0, word.size() - pieces[next].size()))) {
      ++next;
      continue;
    }
    FUZZ_CHECK(bareField(word));
  }
  FUZZ_CHECK(next == pieces.size());
  return 0;
}
