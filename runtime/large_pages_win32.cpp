#include "runtime/large_pages.h"

#include <cstdlib>
#include <new>

namespace quorvane {

// Large pages on Windows need a privilege that users do not hold by default,
// and must be asked for when the memory is allocated; the hint is not worth
// that.
void AdviseLargePages(void*, std::size_t) {}

void* AllocateLarge(std::size_t size) {
  void* data = std::malloc(size == 0 ? 1 : size);
  if (data == nullptr) throw std::bad_alloc();
  return data;
}

void FreeLarge(void* data) { std::free(data); }

}  // namespace quorvane
