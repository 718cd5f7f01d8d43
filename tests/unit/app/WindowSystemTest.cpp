#include <gtest/gtest.h>

#include "app/WindowSystem.h"

namespace {

TEST(WindowSystem, XFirstOnAWaylandDesktopWithAnXServerUnlessTheUserChose) {
  struct Case {
    app::DesktopDisplays desktop;
    const char* platform;
  };
  const Case cases[] = {
      {{"", "wayland-0", "wayland", ":0"}, "xcb;wayland"},
      {{"", "wayland-1", "", ":1"}, "xcb;wayland"},     // no session type, a Wayland socket
      {{"", "", "wayland", ":0"}, "xcb;wayland"},       // a session type, no socket named
      {{"", "wayland-0", "wayland", ""}, ""},           // no X server: Qt's choice (Wayland)
      {{"wayland", "wayland-0", "wayland", ":0"}, ""},  // the user's choice stands
      {{"xcb", "wayland-0", "wayland", ":0"}, ""},
      {{"", "", "x11", ":0"}, ""},  // an X11 desktop
      {{"", "", "", ""}, ""},       // no display at all: Qt says so
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::PlatformForDesktop(c.desktop), c.platform)
        << c.desktop.chosenPlatform << "|" << c.desktop.waylandDisplay << "|"
        << c.desktop.sessionType << "|" << c.desktop.x11Display;
  }
}

}  // namespace
