// Hints for large buffers.
#pragma once

#include <cstddef>

namespace tessivar {

// Asks that [p, p + n) be backed by large pages where the platform has them; a hint only.
// Faulting in the 80 MB text of a large anthology 4 KiB at a time took a third of the start-up;
// with 2 MiB pages the start-up took 16% less (median of 20 runs), though now and then the
// kernel stalls to find them.
void preferLargePages(void* p, std::size_t n);

}  // namespace tessivar
