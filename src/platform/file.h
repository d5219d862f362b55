// Reading a whole file, piece by piece, so that it never needs to be in memory at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessivar {

// Opens the regular file at `path` (relative paths resolve against the working directory),
// calls `start` once with its size, then `take` with each piece of its content in order, and
// closes it. Returns false when the file can't be opened, is not a regular file, a read fails,
// or `start` or `take` returns false.
bool readFile(const std::string& path, const std::function<bool(std::uint64_t size)>& start,
              const std::function<bool(std::string_view piece)>& take);

}  // namespace tessivar
