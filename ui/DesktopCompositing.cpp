/*
 * Decides whether windows are composited, from the platform name. Wayland always counts as
 * composited; on xcb, the answer comes from asking the X server whether the screen's
 * _NET_WM_CM_S<n> selection has an owner. Any other platform, or xcb without a native connection,
 * counts as not composited.
 */
#include "ui/DesktopCompositing.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>

namespace ui {
namespace {

// xcb replies are malloc'd, so they are released with std::free.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The screen Qt opened: the one $DISPLAY names, 0 when it names none.
int DisplayScreen() {
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  // A null name makes xcb read $DISPLAY. If parsing fails, screen is reset to 0.
  if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
  std::free(host);
  return screen;
}

bool CompositingManagerRuns(xcb_connection_t* connection) {
  // On screen 1, the name is "_NET_WM_CM_S1".
  const std::string name = "_NET_WM_CM_S" + std::to_string(DisplayScreen());
  const ReplyPointer<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.c_str()),
          nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const ReplyPointer<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                    nullptr),
      &std::free);
  return owner && owner->owner != XCB_NONE;
}

}  // namespace

bool DesktopComposites() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) return true;
  if (platform != QLatin1String("xcb")) return false;
  xcb_connection_t* connection = X11Connection();
  return connection && CompositingManagerRuns(connection);
}

}  // namespace ui
