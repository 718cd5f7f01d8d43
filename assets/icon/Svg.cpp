/*
 * Writes the Drawing as SVG text in two forms. ScalableSvg maps each shape to its own SVG element
 * on the 128-unit canvas: gradients in defs, waves as arc paths sharing one stroked group, and the
 * dot and bars as fills. SymbolicSvg fills everything in one colour instead. It strokes the waves
 * into outlines through Qt, prints them as M/L/C paths, then scales and centres the whole
 * foreground into 16 units with a single transform. Every number passes through Num, so the text
 * stays short and repeatable.
 */
#include <QPainterPathStroker>
#include <QStringList>
#include <algorithm>

#include "assets/icon/IconDrawing.h"
#include "assets/icon/Shapes.h"

namespace icon {

namespace {

// Formats to three decimals, then trims trailing zeros and a bare dot: 0.550 becomes "0.55" and
// 34.000 becomes "34". A tiny negative such as −0.0004 prints "-0.000", trims to "-0" and is
// written as "0".
QString Num(double value) {
  QString text = QString::number(value, 'f', 3);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString Colour(const QColor& colour) {
  return colour.name(QColor::HexRgb);
}

// Uses SVG's default bounding-box units, so 0 to 1 runs from the top to the bottom of the shape
// that uses it. This matches Vertical in the painter over the body and DotBox.
QString Gradient(const QString& id, const QColor& top, const QColor& bottom) {
  return QStringLiteral(
             "    <linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
             "      <stop offset=\"0\" stop-color=\"%2\"/>\n"
             "      <stop offset=\"1\" stop-color=\"%3\"/>\n"
             "    </linearGradient>\n")
      .arg(id, Colour(top), Colour(bottom));
}

// `paint` is empty or attributes with a leading blank.
QString RoundedRect(const QRectF& rect, double radius, const QString& paint) {
  // Only rx is written; SVG then takes ry equal to rx, giving the same circular corners as the
  // painter's equal radii.
  return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"%6/>")
      .arg(Num(rect.x()), Num(rect.y()), Num(rect.width()), Num(rect.height()), Num(radius), paint);
}

QString Circle(const QPointF& centre, double radius, const QString& paint) {
  return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"%4/>")
      .arg(Num(centre.x()), Num(centre.y()), Num(radius), paint);
}

// The large-arc flag is always 0 because each arc is under half a turn. Sweep flag 1 means
// clockwise on a y-down screen, matching Arc::clockwise; the one radius serves as both rx and ry.
QString ArcData(const Arc& arc) {
  return QStringLiteral("M%1 %2 A%3 %3 0 0 %4 %5 %6")
      .arg(Num(arc.from.x()), Num(arc.from.y()), Num(arc.radius),
           arc.clockwise ? QStringLiteral("1") : QStringLiteral("0"), Num(arc.to.x()),
           Num(arc.to.y()));
}

// Straight lines and cubic curves only, each outline closed: a path any SVG reader fills alike.
QString PathData(const QPainterPath& path) {
  // Qt stores a cubic as a CurveTo element holding the first control point, followed by two data
  // elements for the second control point and the end, so those are read at i+1 and i+2 and then
  // skipped. Each MoveTo after the first closes the previous outline with Z, and a final Z closes
  // the last one. An empty path gives an empty string.
  QStringList parts;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      if (i > 0) parts << QStringLiteral("Z");
      parts << QStringLiteral("M%1 %2").arg(Num(e.x), Num(e.y));
    } else if (e.isLineTo()) {
      parts << QStringLiteral("L%1 %2").arg(Num(e.x), Num(e.y));
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      const QPainterPath::Element c2 = path.elementAt(i + 1);
      const QPainterPath::Element end = path.elementAt(i + 2);
      parts << QStringLiteral("C%1 %2 %3 %4 %5 %6")
                   .arg(Num(e.x), Num(e.y), Num(c2.x), Num(c2.y), Num(end.x), Num(end.y));
      i += 2;
    }
  }
  if (!parts.isEmpty()) parts << QStringLiteral("Z");
  return parts.join(u' ');
}

// Adds the attribute only below 1, so fully opaque shapes carry none.
QString Opacity(double opacity) {
  return opacity < 1 ? QStringLiteral(" opacity=\"%1\"").arg(Num(opacity)) : QString();
}

}  // namespace

// The rim colour is written without alpha, since HexRgb drops it, so its transparency goes into
// stroke-opacity. Each wave takes its colour, width and round caps from the enclosing group and
// adds only its own stroke-opacity when that is below 1.
QString ScalableSvg(const Drawing& d) {
  QString svg = QStringLiteral(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" "
      "viewBox=\"0 0 128 128\">\n  <defs>\n");
  svg += Gradient(QStringLiteral("body"), d.bodyTop, d.bodyBottom);
  svg += Gradient(QStringLiteral("dot"), d.dotTop, d.dotBottom);
  svg += QStringLiteral("  </defs>\n  ");
  svg += RoundedRect(d.body, d.bodyRadius, QStringLiteral(" fill=\"url(#body)\""));
  svg += QStringLiteral("\n  ");
  svg += RoundedRect(RimRect(d), d.bodyRadius - 0.5,
                     QStringLiteral(" fill=\"none\" stroke=\"%1\" stroke-opacity=\"%2\"")
                         .arg(Colour(d.rim), Num(d.rimOpacity)));
  svg += QStringLiteral(
             "\n  <g fill=\"none\" stroke=\"%1\" stroke-linecap=\"round\" "
             "stroke-width=\"%2\">\n")
             .arg(Colour(d.waveColour), Num(d.waveWidth));
  for (const Arc& wave : d.waves) {
    svg +=
        QStringLiteral("    <path d=\"%1\"%2/>\n")
            .arg(ArcData(wave),
                 wave.opacity < 1 ? QStringLiteral(" stroke-opacity=\"%1\"").arg(Num(wave.opacity))
                                  : QString());
  }
  svg += QStringLiteral("  </g>\n  ");
  svg += Circle(d.dotCentre, d.dotRadius, QStringLiteral(" fill=\"url(#dot)\""));
  svg += QStringLiteral("\n  <g fill=\"%1\">\n").arg(Colour(d.barColour));
  for (const Bar& bar : d.bars) {
    svg += QStringLiteral("    ") + RoundedRect(bar.rect, d.barRadius, QString()) + u'\n';
  }
  svg += QStringLiteral("  </g>\n</svg>\n");
  return svg;
}

QString SymbolicSvg(const Drawing& d) {
  // Fills only: desktops recolour a symbolic icon by its fill, so a stroke would stay grey
  // and a stroked arc's open shape would be filled.
  constexpr double kSide = 16;
  // The scale fits the larger side of the foreground's bounds into 16 − 2 = 14 units, leaving a
  // 1-unit margin on that side. For example, bounds 80 wide give 14/80 = 0.175. The offset then
  // moves the bounds' centre to (8, 8).
  constexpr double kMargin = 1;
  const QRectF bounds = Foreground(d).boundingRect();
  const double scale = (kSide - 2 * kMargin) / std::max(bounds.width(), bounds.height());
  const QPointF offset = QPointF(kSide, kSide) / 2 - bounds.center() * scale;

  // One matrix applies to every child, so the shapes below keep their 128-unit coordinates.
  QString svg = QStringLiteral(
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                    "viewBox=\"0 0 16 16\">\n  <g fill=\"#2e3436\" "
                    "transform=\"matrix(%1 0 0 %1 %2 %3)\">\n")
                    .arg(Num(scale), Num(offset.x()), Num(offset.y()));
  QPainterPathStroker stroker;
  stroker.setWidth(d.waveWidth);
  stroker.setCapStyle(Qt::RoundCap);
  // Here opacity fades the whole filled outline, because the wave is now a fill rather than a
  // stroke.
  for (const Arc& wave : d.waves) {
    svg += QStringLiteral("    <path d=\"%1\"%2/>\n")
               .arg(PathData(stroker.createStroke(ArcPath(wave))), Opacity(wave.opacity));
  }
  // The dot and bars are already filled shapes, so they are written as a circle and rects in
  // canvas units, unchanged.
  svg += QStringLiteral("    ") + Circle(d.dotCentre, d.dotRadius, QString()) + u'\n';
  for (const Bar& bar : d.bars) {
    svg += QStringLiteral("    ") + RoundedRect(bar.rect, d.barRadius, QString()) + u'\n';
  }
  svg += QStringLiteral("  </g>\n</svg>\n");
  return svg;
}

}  // namespace icon
