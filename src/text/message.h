// The program's own messages, as the console's complain() writes them to standard error.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// `what` (UTF-8) as a message from the program: "tessivar：" followed by `what`, unchanged.
inline std::string message(std::string_view what) { return "tessivar：" + std::string(what); }

}  // namespace tessivar
