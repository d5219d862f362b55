// Exact search: the entry as typed, spelled in the code page, found byte for byte where it
// starts a character.
#include <string>

#include "platform/codepage.h"
#include "search/matcher.h"

namespace tessivar {
namespace {

class Exact : public Matcher {
 public:
  Exact(const Texts& texts, const Rarity& rarity, std::optional<std::string> spelled)
      : texts_(texts), spelled_(std::move(spelled)) {
    if (spelled_) needle_ = prepare(*spelled_, rarity, texts.codepage);
  }

  std::optional<Hit> next() override {
    const std::string_view all = texts_.all();
    if (!spelled_ || from_ >= all.size()) return std::nullopt;
    const std::size_t at = find(all, needle_, from_);
    if (at == std::string_view::npos) {
      from_ = all.size();
      return std::nullopt;
    }
    Hit hit{lineAt(texts_, at), 0, {{at, at + spelled_->size()}}};
    from_ = hit.line.next;
    return hit;
  }

  std::vector<Span> marks(const Line& line) const override {
    std::vector<Span> spans;
    if (!spelled_) return spans;
    const std::string_view text = texts_.all().substr(0, line.end);
    for (std::size_t at = find(text, needle_, line.start); at != std::string_view::npos;
         at = find(text, needle_, at + spelled_->size()))
      spans.push_back({at, at + spelled_->size()});
    return spans;
  }

  std::optional<Measured> within(Span part) const override {
    if (!spelled_) return std::nullopt;
    const std::size_t at = find(texts_.all().substr(0, part.end), needle_, part.start);
    if (at == std::string_view::npos) return std::nullopt;
    return Measured{0, {at, at + spelled_->size()}};
  }

 private:
  const Texts& texts_;
  std::optional<std::string> spelled_;  // nullopt: the entry is in no line
  Needle needle_{};
  std::size_t from_ = 0;  // where the next hit is looked for: a line start
};

}  // namespace

std::unique_ptr<Matcher> exactMatcher(const Texts& texts, const Rarity& rarity,
                                      const std::string& entry) {
  std::optional<std::string> spelled = texts.codepage.encode(entry);
  if (spelled && (spelled->empty() || spelled->find_first_of("\r\n") != std::string::npos))
    spelled.reset();
  return std::make_unique<Exact>(texts, rarity, std::move(spelled));
}

}  // namespace tessivar
