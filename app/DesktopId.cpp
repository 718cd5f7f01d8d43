/*
 * Writes the window's desktop-entry id as UTF-8 text into two X11 window properties, over the XCB
 * connection that Qt's X11 native interface exposes. Atom interns each property name, and the
 * unique_ptr frees the reply.
 */
#include "app/DesktopId.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace app {
namespace {

// Returns XCB_ATOM_NONE when the request fails and no reply comes back.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

void NameDesktopEntry(QWidget& window, const char* desktopId) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  // There is no X11 connection, for example when Qt runs on Wayland, so there is nothing to set.
  if (!connection) return;
  // winId() creates the native window first if it does not exist yet.
  const auto id = xcb_window_t(window.winId());
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  for (const char* property : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
    const xcb_atom_t atom = Atom(connection, property);
    // A name that could not be interned is skipped.
    if (atom == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) continue;
    // Format 8 with the strlen length stores the id's bytes without the terminating NUL.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, utf8, 8,
                        std::uint32_t(std::strlen(desktopId)), desktopId);
  }
  // Sends the queued requests now rather than at Qt's next flush.
  xcb_flush(connection);
}

}  // namespace app
