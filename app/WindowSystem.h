// Which window system the player's window goes to. On a Wayland desktop a window cannot place
// itself, and it shows neither window opacity nor a shape of its own; through the X server
// that most Wayland desktops also run (XWayland) it sits at the bottom right as it should.
// So where both are there, the player asks Qt for X first and Wayland second; a platform the
// user chose (QT_QPA_PLATFORM) is kept.
#pragma once

#include <string>

namespace app {

struct DesktopDisplays {
  std::string chosenPlatform;  // QT_QPA_PLATFORM
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string sessionType;     // XDG_SESSION_TYPE
  std::string x11Display;      // DISPLAY
};

// The QT_QPA_PLATFORM to set, or "" to leave Qt's own choice.
std::string PlatformForDesktop(const DesktopDisplays& desktop);

// Sets QT_QPA_PLATFORM from the process's environment; before the application object exists.
void ChooseWindowSystem();

// Says once, on standard error, why the window is not at the bottom right when it runs as a
// Wayland client; after the application object exists.
void NoteNativeWayland();

}  // namespace app
