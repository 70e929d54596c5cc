#include "runtime/display.h"

#include <cstring>

namespace quorvane {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

bool HasDisplay(const DisplayEnvironment& env) {
  // A chosen platform (offscreen, vnc, ...) needs no display of its own; if
  // it cannot start, that is the user's choice to see fail.
  return IsSet(env.qpa_platform) || IsSet(env.display) ||
         IsSet(env.wayland_display);
}

std::string FallbackPlatforms(const DisplayEnvironment& env) {
  if (IsSet(env.qpa_platform)) return "";
  // Qt itself tries Wayland first where a compositor is named or the session
  // says it is one, then X11; only the final "offscreen" is ours.
  const bool wayland_first = IsSet(env.wayland_display) ||
                             (env.session_type != nullptr &&
                              std::strcmp(env.session_type, "wayland") == 0);
  return wayland_first ? "wayland;xcb;offscreen" : "xcb;offscreen";
}

}  // namespace quorvane
