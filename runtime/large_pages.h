#ifndef QUORVANE_RUNTIME_LARGE_PAGES_H_
#define QUORVANE_RUNTIME_LARGE_PAGES_H_

#include <cstddef>
#include <new>

namespace quorvane {

/// Asks the system to back the memory [data, data + size), allocated but not
/// yet written, with large pages as it is first written, so that filling it
/// takes a page fault per large page rather than per small one. A hint only:
/// it changes no content and does nothing where the system has no such pages.
void AdviseLargePages(void* data, std::size_t size);

/// Memory for a large array, in large pages where the system has them:
/// aligned to a large page, so that its first one is not taken as small
/// pages when the allocator writes its own header. Throws std::bad_alloc.
void* AllocateLarge(std::size_t size);

/// Frees what AllocateLarge gave.
void FreeLarge(void* data);

/// An allocator for containers that may grow to many megabytes, each page
/// of which would otherwise cost a page fault.
template <typename T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
      throw std::bad_alloc();
    }
    return static_cast<T*>(AllocateLarge(count * sizeof(T)));
  }
  void deallocate(T* data, std::size_t) { FreeLarge(data); }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const LargePageAllocator<U>&) const {
    return false;
  }
};

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_LARGE_PAGES_H_
