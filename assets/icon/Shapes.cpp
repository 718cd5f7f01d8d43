/*
 * Derives paths from the Drawing's plain numbers. ArcPath turns an Arc's endpoints, radius and
 * direction into a Qt arc, using ArcCentre and screen angles. Foreground joins the stroked waves,
 * dot and bars into one fillable path, whose bounds the symbolic SVG uses to fit the icon.
 */
#include "assets/icon/Shapes.h"

#include <QPainterPathStroker>
#include <cmath>
#include <numbers>

namespace icon {

namespace {

// Qt's angles: degrees from three o'clock, counter-clockwise on the screen.
double ScreenAngle(const QPointF& centre, const QPointF& point) {
  // The y difference is centre minus point because screen y grows downwards; this gives Qt's
  // counter-clockwise-positive degrees. For example, a point straight above the centre gives
  // atan2(positive, 0) = 90.
  return std::atan2(centre.y() - point.y(), point.x() - centre.x()) * 180 / std::numbers::pi;
}

}  // namespace

QRectF RimRect(const Drawing& drawing) {
  return drawing.body.adjusted(0.5, 0.5, -0.5, -0.5);
}

QRectF DotBox(const Drawing& drawing) {
  const double r = drawing.dotRadius;
  return {drawing.dotCentre - QPointF(r, r), QSizeF(2 * r, 2 * r)};
}

QPainterPath ArcPath(const Arc& arc) {
  const QPointF centre = ArcCentre(arc);
  const double start = ScreenAngle(centre, arc.from);
  // Normalising keeps the sweep within ±180, so 200 becomes −160 and −270 becomes 90.
  double sweep = ScreenAngle(centre, arc.to) - start;
  // A short arc: bring the sweep into the half turn on the arc's side.
  while (sweep > 180) sweep -= 360;
  while (sweep < -180) sweep += 360;
  // Qt sweeps counter-clockwise for positive values, so a clockwise arc needs a negative sweep and
  // an anticlockwise one a positive sweep; a sweep of the wrong sign is turned the other way round
  // by a full turn.
  if (arc.clockwise && sweep > 0) sweep -= 360;
  if (!arc.clockwise && sweep < 0) sweep += 360;
  const QRectF circle(centre - QPointF(arc.radius, arc.radius),
                      QSizeF(2 * arc.radius, 2 * arc.radius));
  QPainterPath path;
  // arcMoveTo puts the path's first point at the arc's start, so arcTo adds no connecting line
  // from an earlier position.
  path.arcMoveTo(circle, start);
  path.arcTo(circle, start, sweep);
  return path;
}

QPainterPath Foreground(const Drawing& drawing) {
  QPainterPathStroker stroker;
  stroker.setWidth(drawing.waveWidth);
  stroker.setCapStyle(Qt::RoundCap);
  QPainterPath all;
  // Each wave is stroked into a filled outline at the wave width with round caps, so Foreground's
  // bounds include the caps and the symbolic fit leaves none cut off.
  for (const Arc& wave : drawing.waves) all.addPath(stroker.createStroke(ArcPath(wave)));
  all.addEllipse(drawing.dotCentre, drawing.dotRadius, drawing.dotRadius);
  for (const Bar& bar : drawing.bars) {
    all.addRoundedRect(bar.rect, drawing.barRadius, drawing.barRadius);
  }
  return all;
}

}  // namespace icon
