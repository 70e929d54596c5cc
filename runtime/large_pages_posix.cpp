#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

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

void* AllocateLarge(std::size_t size) {
  // Below this an array takes few pages, and the alignment would waste
  // more than it saves.
  constexpr std::size_t kLarge = std::size_t{1} << 20;
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  void* data = nullptr;
  if (size < kLarge) {
    data = std::malloc(size == 0 ? 1 : size);
    if (data == nullptr) throw std::bad_alloc();
    return data;
  }
  // Whole large pages: the system gives one only where all of it lies in
  // memory so advised.
  const std::size_t whole = (size + kLargePage - 1) / kLargePage * kLargePage;
  if (whole < size || ::posix_memalign(&data, kLargePage, whole) != 0) {
    throw std::bad_alloc();
  }
  AdviseLargePages(data, whole);
  return data;
}

void FreeLarge(void* data) { std::free(data); }

}  // namespace quorvane
