#include "platform/console.h"

namespace tessivar {
namespace {

// Output between prompts is usually a page of two excerpts; only a preamble can be large.
constexpr std::size_t kFlushAt = 1 << 16;

}  // namespace

void write(Console& console, std::string_view text) {
  if (console.pending.size() + text.size() < kFlushAt) {
    console.pending.append(text);
    return;
  }
  flush(console);
  // Large text goes out in slices cut at character boundaries, never copied whole.
  while (text.size() >= kFlushAt) {
    std::size_t cut = kFlushAt;
    while (cut > 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    if (!console.broken && !console.put(text.substr(0, cut))) console.broken = true;
    text.remove_prefix(cut);
  }
  console.pending.append(text);
}

bool flush(Console& console) {
  if (!console.broken && !console.pending.empty() && !console.put(console.pending))
    console.broken = true;
  console.pending.clear();
  return !console.broken;
}

std::optional<std::string> ask(Console& console, std::string_view prompt, bool remember) {
  if (!flush(console)) return std::nullopt;
  std::string line;
  if (!console.get(prompt, line, remember)) return std::nullopt;
  return line;
}

}  // namespace tessivar
