// The whole dialogue on an arbitrary anthology and input: it ends, its output ends at a prompt,
// the continue question comes only after an even number of blocks, and every hit block holds
// the entry (loosely: its folded text holds the folded entry). The input is an anthology in GBK,
// then the bytes FF FE (or FF FD, for loose search), then the reader's lines.
#include <cstdint>
#include <string>
#include <vector>

#include "anthology/read.h"
#include "check.h"
#include "fixture.h"
#include "fold/fold.h"
#include "platform/codepage.h"
#include "search/loop.h"

namespace {

const std::string P = "\n【Tessivar】请输入诗名或者部分诗句：\n\n>>> ";
const std::string E = std::string(48, '*') + "\n";
const std::string R = std::string(32, '*') + "\n";
const std::string Q = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> ";

// Walks the output as the dialogue must have written it.
void walk(const std::string& shown, const std::vector<std::string>& answers, bool loosely) {
  std::size_t at = 0, next = 0;
  const auto take = [&](const std::string& what) {
    FUZZ_CHECK(shown.compare(at, what.size(), what) == 0);
    at += what.size();
  };
  for (;;) {
    take(P);
    if (next == answers.size()) {
      FUZZ_CHECK(at == shown.size());
      return;
    }
    const std::string& entry = answers[next++];
    take(E);
    if (entry.empty() || (loosely && tessivar::folded(entry).empty())) continue;
    for (std::size_t count = 0; shown.compare(at, P.size(), P) != 0; ++count) {
      if (shown.compare(at, Q.size(), Q) == 0) {
        FUZZ_CHECK(count > 0 && count % 2 == 0);
        take(Q);
        if (next == answers.size()) {
          FUZZ_CHECK(at == shown.size());
          return;
        }
        if (!answers[next++].empty()) break;
        take(R);
      }
      const std::size_t rule = shown.find(R, at);
      FUZZ_CHECK(rule != std::string::npos);
      const std::string block = shown.substr(at, rule - at);
      if (loosely)
        FUZZ_CHECK(tessivar::folded(block).find(tessivar::folded(entry)) != std::u32string::npos);
      else
        FUZZ_CHECK(block.find(entry) != std::string::npos);
      at = rule + R.size();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessivar;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // FF FE between the anthology and the lines searches exactly, FF FD loosely.
  const std::size_t split = bytes.find("\xFF");
  if (split == bytes.npos || split + 1 >= bytes.size() ||
      (bytes[split + 1] != '\xFE' && bytes[split + 1] != '\xFD'))
    return 0;
  const bool loosely = bytes[split + 1] == '\xFD';

  std::optional<Texts> texts = index(held(bytes.substr(0, split)));
  if (!texts || texts->empty()) return 0;
  std::string text;
  toUtf8(texts->all(), text);
  // Text that looks like the dialogue's own rules and prompts would make the walk ambiguous.
  if (text.find('*') != text.npos || text.find("【Tessivar】") != text.npos ||
      text.find("还有更多内容") != text.npos)
    return 0;

  std::vector<std::string> answers;
  std::string_view rest = bytes.substr(split + 2);
  while (!rest.empty() && answers.size() < 64) {
    const std::size_t lf = rest.find('\n');
    answers.emplace_back(rest.substr(0, lf));
    rest.remove_prefix(lf == rest.npos ? rest.size() : lf + 1);
  }

  testing::Script script;
  script.answers = answers;
  Console console = testing::scripted(script);
  FUZZ_CHECK(loop(*texts, console, loosely));
  flush(console);
  walk(script.shown, answers, loosely);
  return 0;
}
