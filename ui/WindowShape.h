// The window's outline and translucency.
#pragma once

#include <QRegion>

class QImage;
class QWidget;

namespace ui {

// The outline of a picture: its full rectangle minus every run of pixels equal to the key
// colour, the colour of pixel (0, 0). Pixels are compared as 24-bit colours, exactly; a key-
// coloured hole inside the picture becomes a hole in the region. Picture pixel (x, y) covers
// region pixel (x, y). An empty picture gives an empty region.
QRegion RegionFromBitmap(const QImage& picture);

// Opacity 0..255 for a transparency percentage 0..100: (100 - percentage) * 51 / 20 rounded
// down; percentages above 100 count as 100.
int TranslucencyAlpha(int percentage);

// Makes the window translucent by the percentage, before it is first shown. Where the window
// system composites, the window gets a translucent background and draws its own alpha (a
// TranslucencyLayer above its controls); elsewhere it asks for window opacity, which the
// window system may ignore, and stays opaque then.
void SetWindowTranslucency(QWidget* window, int percentage, bool composited);

// Cuts the window to the outline: what it accepts mouse input in and, with the mask, what it
// shows; a window translucent by itself also clears its pixels outside the outline.
void SetWindowOutline(QWidget* window, const QRegion& outline);

}  // namespace ui
