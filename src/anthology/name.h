// The anthology's name, which the command line and the dialogue use without loading it.
#pragma once

#include <string_view>

namespace tessivar {

// The anthology's base name; the file is TxtName + ".txt" in the working directory.
inline constexpr std::string_view TxtName = "Tessivar";

}  // namespace tessivar
