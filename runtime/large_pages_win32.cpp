#include "runtime/large_pages.h"

namespace quorvane {

// Large pages on Windows need a privilege that users do not hold by default,
// and must be asked for when the memory is allocated; the hint is not worth
// that.
void AdviseLargePages(void*, std::size_t) {}

}  // namespace quorvane
