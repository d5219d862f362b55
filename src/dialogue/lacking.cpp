#include "dialogue/lacking.h"

#include <string_view>

#include "search/query.h"
#include "text/visible.h"

namespace tessivar {
namespace {

// What an entry of NOT words alone lacks, without its full stop: it may go on with why.
constexpr std::string_view kNeedsWord = "至少要有一个要找的词（不带“-”的词）";

}  // namespace

std::string lacking(const std::string& entry) {
  const Query query = parseQuery(entry);
  if (const std::optional<BareField>& bare = query.bare) {
    const bool author = bare->field == Field::kAuthor;
    const std::string what = author ? "作者" : "诗题";
    const std::string head = "“" + visible(bare->typed) + "”后面要有" + what;
    if (bare->asNot.empty())
      return head + "，如 " + visible(bare->typed) + (author ? "李白" : "静夜思") + "。";
    // Not the field with the NOT term quoted as its text: a field is loose, and its minus folds
    // away.
    return head + "（“" + visible(bare->next) + "”是不要的词）。不要这个" + what + "，请写 " +
           visible(bare->asNot) + "。";
  }
  if (const Term* field = emptyField(query)) {
    const bool author = field->field == Field::kAuthor;
    return author ? "“作者:”后面要有作者，如 作者:李白。" : "“题:”后面要有诗题，如 题:静夜思。";
  }
  if (query.notJoined.empty()) return std::string(kNeedsWord) + "。";
  // The pinyin after a NOT term went on it: the reader may have meant some of it to be looked for.
  return std::string(kNeedsWord) + "：后面连着的拼音都算进了不要的词“" + visible(query.notJoined) +
         "”里。要找别的词时，请把不要的词放在最后，或者给它加上引号，"
         "如 li bai -du fu 或 -\"du fu\" li bai。";
}

}  // namespace tessivar
