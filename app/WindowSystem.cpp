#include "app/WindowSystem.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGlobal>

namespace app {
namespace {

// On by default: the line explains a window the user sees in an unexpected place.
Q_LOGGING_CATEGORY(lcDisplay, "talvoranest.app.display", QtInfoMsg)

std::string Variable(const char* name) {
  return qEnvironmentVariable(name).toStdString();
}

}  // namespace

std::string PlatformForDesktop(const DesktopDisplays& desktop) {
  if (!desktop.chosenPlatform.empty()) return "";
  const bool wayland = !desktop.waylandDisplay.empty() || desktop.sessionType == "wayland";
  if (!wayland || desktop.x11Display.empty()) return "";
  // Wayland second: a DISPLAY whose server is gone must not keep the player from starting.
  return "xcb;wayland";
}

void ChooseWindowSystem() {
  const std::string platform =
      PlatformForDesktop({Variable("QT_QPA_PLATFORM"), Variable("WAYLAND_DISPLAY"),
                          Variable("XDG_SESSION_TYPE"), Variable("DISPLAY")});
  if (!platform.empty()) qputenv("QT_QPA_PLATFORM", platform.c_str());
}

void NoteNativeWayland() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  qCInfo(lcDisplay,
         "running as a Wayland client: the desktop chooses where the window goes (through "
         "XWayland the player asks for the bottom right)");
}

}  // namespace app
