#include "runtime/display.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(HasDisplay, NeedsDisplayOrChosenPlatform) {
  struct Case {
    const char* name;
    DisplayEnvironment env;
    bool expected;
  };
  const Case cases[] = {
      {"nothing set", {nullptr, nullptr, nullptr}, false},
      {"all empty", {"", "", ""}, false},
      {"x11", {":0", nullptr, nullptr}, true},
      {"wayland only", {nullptr, "wayland-0", nullptr}, true},
      {"empty display, wayland", {"", "wayland-0", nullptr}, true},
      {"platform chosen", {nullptr, nullptr, "offscreen"}, true},
      {"empty platform", {nullptr, nullptr, ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasDisplay(c.env), c.expected);
  }
}

TEST(FallbackPlatforms, QtOrderThenOffscreenUnlessChosen) {
  struct Case {
    const char* name;
    DisplayEnvironment env;
    const char* expected;
  };
  const Case cases[] = {
      {"x11", {":0", nullptr, nullptr, nullptr}, "xcb;offscreen"},
      {"x11 session", {":0", nullptr, nullptr, "x11"}, "xcb;offscreen"},
      {"wayland only",
       {nullptr, "wayland-0", nullptr, nullptr},
       "wayland;xcb;offscreen"},
      {"wayland with xwayland",
       {":0", "wayland-0", nullptr, "wayland"},
       "wayland;xcb;offscreen"},
      {"wayland session, no socket named",
       {":0", "", nullptr, "wayland"},
       "wayland;xcb;offscreen"},
      {"empty wayland display", {":0", "", nullptr, "tty"}, "xcb;offscreen"},
      {"user's choice", {":0", nullptr, "xcb", nullptr}, ""},
      {"user chose offscreen", {nullptr, nullptr, "offscreen", nullptr}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FallbackPlatforms(c.env), c.expected);
  }
}

}  // namespace
}  // namespace quorvane
