#include "runtime/display.h"

namespace quorvane {

// A macOS desktop names no display in the environment; its window server is
// simply there for a logged-in user.
bool DisplayAvailable() { return true; }

std::string WindowPlatforms() { return ""; }

}  // namespace quorvane
