// Geometry both the painter and the SVG writers take from the drawing.
#pragma once

#include <QPainterPath>

#include "assets/icon/IconDrawing.h"

namespace icon {

// The rim is a 1-unit line just inside the body's edge.
QRectF RimRect(const Drawing& drawing);
// The square around the dot, which its gradient runs down.
QRectF DotBox(const Drawing& drawing);
// The arc as a path from `from` to `to`.
QPainterPath ArcPath(const Arc& arc);
// The waves, dot and meter as filled outlines, without the body.
QPainterPath Foreground(const Drawing& drawing);

}  // namespace icon
