#include <stdlib.h>

#include "runtime/display.h"

namespace quorvane {

namespace {

DisplayEnvironment ThisEnvironment() {
  DisplayEnvironment env;
  env.display = ::getenv("DISPLAY");
  env.wayland_display = ::getenv("WAYLAND_DISPLAY");
  env.qpa_platform = ::getenv("QT_QPA_PLATFORM");
  env.session_type = ::getenv("XDG_SESSION_TYPE");
  return env;
}

}  // namespace

bool DisplayAvailable() { return HasDisplay(ThisEnvironment()); }

std::string WindowPlatforms() { return FallbackPlatforms(ThisEnvironment()); }

}  // namespace quorvane
