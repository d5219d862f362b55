// Finding line breaks in decoded text.
#pragma once

namespace tessivar {

// The first CR or LF in [from, end), or end if there is none.
const char* findBreak(const char* from, const char* end);

}  // namespace tessivar
