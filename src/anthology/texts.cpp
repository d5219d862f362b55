#include "anthology/texts.h"

#include <cstdint>
#include <cstring>

namespace tessivar {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool isBreak(char c) { return c == '\n' || c == '\r'; }

// Whether one of the eight bytes of `word` is CR or LF.
bool hasBreak(std::uint64_t word) {
  const auto zero = [](std::uint64_t w) { return ((w - kOnes) & ~w & kHighBits) != 0; };
  return zero(word ^ (kOnes * '\r')) || zero(word ^ (kOnes * '\n'));
}

// The first CR or LF at or after `from`, or the end. Eight bytes at a time, so that a line of
// hundreds of megabytes is crossed quickly.
std::size_t breakFrom(std::string_view text, std::size_t from) {
  std::uint64_t word;
  while (text.size() - from >= 8 && (std::memcpy(&word, text.data() + from, 8), !hasBreak(word)))
    from += 8;
  while (from < text.size() && !isBreak(text[from])) ++from;
  return from;
}

// The offset just past the last CR or LF before `to`, or 0.
std::size_t startBefore(std::string_view text, std::size_t to) {
  std::uint64_t word;
  while (to >= 8 && (std::memcpy(&word, text.data() + to - 8, 8), !hasBreak(word))) to -= 8;
  while (to > 0 && !isBreak(text[to - 1])) --to;
  return to;
}

// The line whose text ends at `end`, starting at `start`.
Line ending(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t next = end;
  if (next < text.size())
    next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
  return {start, end, next};
}

}  // namespace

Line lineAt(const Texts& texts, std::size_t at) {
  const std::string_view text = texts.all();
  return ending(text, startBefore(text, at), breakFrom(text, at));
}

Line lineFrom(const Texts& texts, std::size_t start) {
  const std::string_view text = texts.all();
  return ending(text, start, breakFrom(text, start));
}

Line lineBefore(const Texts& texts, const Line& line) {
  const std::string_view text = texts.all();
  std::size_t end = line.start - 1;
  if (text[end] == '\n' && end > 0 && text[end - 1] == '\r') --end;
  return {startBefore(text, end), end, line.start};
}

}  // namespace tessivar
