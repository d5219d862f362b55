// The line list: every line of the anthology, decoded to UTF-8, in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace tessivar {

// A line whose first character is this is a section heading.
inline constexpr std::string_view kHeadingMark = "第";
// A line that holds this anywhere is a title line.
inline constexpr std::string_view kTitleMark = "【";

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// All lines live in one buffer, back to back. Line i is text[starts[i], starts[i + 1]): it ends
// with a single LF, except that the last line may lack it, so no line is empty and no line
// holds a CR. starts has one more entry than there are lines: the end of the text. Offsets are
// 32 bits wide, so the text is at most 4 GiB.
struct Texts {
  std::unique_ptr<char, FreeDeleter> text;
  std::vector<std::uint32_t> starts{0};
  std::vector<std::uint32_t> headings;  // indices of the section headings, ascending

  std::size_t size() const { return starts.size() - 1; }
  bool empty() const { return size() == 0; }
  std::string_view all() const { return {text.get(), starts.back()}; }
  std::string_view line(std::size_t i) const {
    return {text.get() + starts[i], starts[i + 1] - starts[i]};
  }
};

inline bool isHeading(std::string_view line) { return line.starts_with(kHeadingMark); }
inline bool isTitle(std::string_view line) { return line.find(kTitleMark) != line.npos; }

}  // namespace tessivar
