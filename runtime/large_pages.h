#ifndef QUORVANE_RUNTIME_LARGE_PAGES_H_
#define QUORVANE_RUNTIME_LARGE_PAGES_H_

#include <cstddef>

namespace quorvane {

/// Asks the system to back the memory [data, data + size), allocated but not
/// yet written, with large pages as it is first written, so that filling it
/// takes a page fault per large page rather than per small one. A hint only:
/// it changes no content and does nothing where the system has no such pages.
void AdviseLargePages(void* data, std::size_t size);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_LARGE_PAGES_H_
