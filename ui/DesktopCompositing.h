// Whether the window system composites windows: every Wayland session, and an X11 session
// while a compositing manager holds the screen's _NET_WM_CM_S<n> selection. Only there does a
// window's alpha channel reach the screen; elsewhere a window is opaque and shaped.
#pragma once

namespace ui {

// Asks the running application's window system; false on platforms without windows
// (offscreen) and on X11 without a compositing manager.
bool DesktopComposites();

}  // namespace ui
