#include "tests/allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace quorvane {
namespace {

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
std::atomic<std::size_t> most_bytes{kNoLimit};

}  // namespace

AllocationLimit::AllocationLimit(std::size_t most) { most_bytes = most; }
AllocationLimit::~AllocationLimit() { most_bytes = kNoLimit; }

}  // namespace quorvane

// Both new and delete are replaced, so that they pair up under the
// sanitizers too, which otherwise would see malloc's memory given to their
// own operator delete.
void* operator new(std::size_t size) {
  if (size > quorvane::most_bytes) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
