/*
 * Rasterises the shared Drawing at any pixel size. The painter is scaled from the 128-unit canvas,
 * then draws the body, rim, waves, dot and bars in that order, so each later shape covers the
 * earlier ones. Rim, arc and dot geometry come from the Shapes helpers, so the SVG writers use the
 * same outlines.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "assets/icon/IconDrawing.h"
#include "assets/icon/Shapes.h"

namespace icon {

namespace {

// Runs from the box's top-left to its bottom-left, so colour changes only with y, from `top` at
// the box's top to `bottom` at its bottom.
QLinearGradient Vertical(const QRectF& box, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(box.topLeft(), box.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return gradient;
}

}  // namespace

// Starts fully transparent and premultiplied, so the corners outside the rounded body keep alpha
// 0. For example, size 16 scales by 16/128 = 0.125, so a 7-unit wave stroke becomes 0.875 px.
QImage Paint(const Drawing& drawing, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / kCanvas, size / kCanvas);

  painter.setPen(Qt::NoPen);
  painter.setBrush(Vertical(drawing.body, drawing.bodyTop, drawing.bodyBottom));
  painter.drawRoundedRect(drawing.body, drawing.bodyRadius, drawing.bodyRadius);
  QColor rim = drawing.rim;
  rim.setAlphaF(drawing.rimOpacity);
  painter.setPen(QPen(rim, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(RimRect(drawing), drawing.bodyRadius - 0.5, drawing.bodyRadius - 0.5);

  for (const Arc& wave : drawing.waves) {
    // Opacity is set per wave and reset to 1 after the loop, so the dot and bars are not faded by
    // the last wave's 1 or 0.55.
    painter.setOpacity(wave.opacity);
    painter.setPen(QPen(drawing.waveColour, drawing.waveWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(ArcPath(wave));
  }
  painter.setOpacity(1);

  painter.setPen(Qt::NoPen);
  // The gradient spans DotBox, the dot's bounding square, so it runs exactly from the circle's top
  // to its bottom.
  painter.setBrush(Vertical(DotBox(drawing), drawing.dotTop, drawing.dotBottom));
  painter.drawEllipse(drawing.dotCentre, drawing.dotRadius, drawing.dotRadius);
  painter.setBrush(drawing.barColour);
  for (const Bar& bar : drawing.bars) {
    painter.drawRoundedRect(bar.rect, drawing.barRadius, drawing.barRadius);
  }
  return image;
}

}  // namespace icon
