// The player's icon, described once as shapes on a 128-unit square, so that the PNG sizes, the
// scalable SVG and the symbolic SVG all show the same drawing.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

namespace icon {

inline constexpr double kCanvas = 128;

// A circular arc of less than half a turn from `from` to `to`, turning clockwise on the screen
// or against it, drawn with a round-capped stroke.
struct Arc {
  QPointF from;
  QPointF to;
  double radius;
  bool clockwise;
  double opacity;
};

struct Bar {
  QRectF rect;
};

struct Drawing {
  QRectF body;  // rounded square with a vertical gradient and a thin light rim
  double bodyRadius;
  QColor bodyTop, bodyBottom, rim;
  double rimOpacity;
  std::vector<Arc> waves;
  QColor waveColour;
  double waveWidth;
  QPointF dotCentre;
  double dotRadius;
  QColor dotTop, dotBottom;
  std::vector<Bar> bars;  // the level meter under the waves
  double barRadius;
  QColor barColour;
};

const Drawing& TheDrawing();

// The centre of the circle an arc lies on.
QPointF ArcCentre(const Arc& arc);

// The full-colour icon at `size` x `size` pixels, with alpha.
QImage Paint(const Drawing& drawing, int size);

// The full-colour icon as SVG on a 128-unit view box.
QString ScalableSvg(const Drawing& drawing);

// The waves, dot and meter alone in one colour on a 16-unit view box, as desktops expect of a
// symbolic icon (they recolour it to the panel's text colour).
QString SymbolicSvg(const Drawing& drawing);

}  // namespace icon
