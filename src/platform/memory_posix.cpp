/*
 * Advises the kernel through madvise to use huge pages, where MADV_HUGEPAGE is defined.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/memory.h"

namespace tessivar {

void preferLargePages(void* p, std::size_t n) {
#if defined(MADV_HUGEPAGE)
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // madvise needs a page-aligned start, so `p` is rounded up: 5000 becomes 8192 with 4096-byte
  // pages.
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(p) + n;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace tessivar
