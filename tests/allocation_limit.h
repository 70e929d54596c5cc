#ifndef QUORVANE_TESTS_ALLOCATION_LIMIT_H_
#define QUORVANE_TESTS_ALLOCATION_LIMIT_H_

#include <cstddef>

namespace quorvane {

/// While it lives, every allocation through operator new of more than `most`
/// bytes throws std::bad_alloc, as when a block outgrows the address space
/// left, without taking gigabytes first. The test program that links
/// allocation_limit.cpp replaces the global operator new and delete for this.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t most);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace quorvane

#endif  // QUORVANE_TESTS_ALLOCATION_LIMIT_H_
