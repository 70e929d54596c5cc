#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "runtime/large_pages.h"

namespace quorvane {

void AdviseLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // The advice applies to whole pages, so only to those inside the range.
  auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto begin = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t end = begin + size;
  begin = (begin + page - 1) / page * page;
  end = end / page * page;
  // A refusal leaves the memory as it was, which works just as well.
  if (end > begin) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace quorvane
