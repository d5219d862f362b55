// The console: UTF-8 text out through one buffer, one line in after each prompt.
//
// The device behind it is two hooks, filled by openConsole() for the real console and by
// tests with strings of their own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

struct Console {
  // Hands UTF-8 text to the device; false when it can't be written.
  std::function<bool(std::string_view text)> put;
  // Shows `prompt` (UTF-8), then reads one line into `line` as UTF-8 without its line break.
  // With `remember`, a line editor may offer the line again later (its history). False at the
  // end of input, or when the prompt can't be shown.
  std::function<bool(std::string_view prompt, std::string& line, bool remember)> get;

  std::string pending;  // written but not yet handed to the device
  bool broken = false;  // a write to the device has failed; nothing more is written
};

// The process's standard input and output, speaking the locale's character set.
Console openConsole();

// Buffers `text`; hands the buffer to the device only when it grows large.
void write(Console& console, std::string_view text);

// Hands everything buffered to the device. False when the device has failed, now or before.
bool flush(Console& console);

// Flushes, shows `prompt` and reads one line. nullopt at the end of input or when the console
// has failed. `remember` as for Console::get.
std::optional<std::string> ask(Console& console, std::string_view prompt, bool remember = false);

}  // namespace tessivar
