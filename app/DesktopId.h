// Names the window's desktop entry to the desktop. On Wayland Qt hands the desktop file name on
// as the app id. An X11 window carries no app id: GNOME reads _GTK_APPLICATION_ID and KDE
// Plasma _KDE_NET_WM_DESKTOP_FILE, and without them a panel matches windows to entries by
// WM_CLASS, which here is the program's name and title, not the entry's id.
#pragma once

class QWidget;

namespace app {

// Sets the two properties on an X11 window (creating it if need be); does nothing elsewhere.
void NameDesktopEntry(QWidget& window, const char* desktopId);

}  // namespace app
