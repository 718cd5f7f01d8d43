#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <cmath>

#include "assets/icon/IconDrawing.h"
#include "assets/icon/Shapes.h"

namespace {

double Distance(QPointF a, QPointF b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The painted arc must be the one the SVG's arc command means: the same ends, the short way
// round, turning the way the sweep flag says. A wrong side would give the PNG sizes a
// different picture from the scalable icon.
TEST(IconDrawingTest, PaintedWavesFollowTheSvgArcs) {
  for (const icon::Arc& wave : icon::TheDrawing().waves) {
    const QPainterPath path = icon::ArcPath(wave);
    EXPECT_LT(Distance(path.pointAtPercent(0), wave.from), 0.01);
    EXPECT_LT(Distance(path.pointAtPercent(1), wave.to), 0.01);
    const QPointF middle = path.pointAtPercent(0.5);
    EXPECT_NEAR(Distance(middle, icon::ArcCentre(wave)), wave.radius, 0.05);
    const QPointF chord = wave.to - wave.from;
    const double half = std::hypot(chord.x(), chord.y()) / 2;
    const double sagitta = wave.radius - std::sqrt(wave.radius * wave.radius - half * half);
    EXPECT_NEAR(Distance(middle, (wave.from + wave.to) / 2), sagitta, 0.05);
    // On a screen (y down), a clockwise turn puts the middle on the negative side of the chord.
    const QPointF side = middle - wave.from;
    const double cross = chord.x() * side.y() - chord.y() * side.x();
    EXPECT_EQ(cross < 0, wave.clockwise);
  }
}

TEST(IconDrawingTest, EverySizeShowsTheDrawingOnATransparentCorner) {
  for (int size : {16, 48, 512}) {
    SCOPED_TRACE(size);
    const QImage image = icon::Paint(icon::TheDrawing(), size);
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const QColor dot = image.pixelColor(size / 2, size * 62 / 128);
    EXPECT_EQ(dot.alpha(), 255);
    EXPECT_GT(dot.red(), 200);  // the orange dot, not the blue body
    EXPECT_LT(dot.blue(), 140);
  }
}

TEST(IconDrawingTest, SvgFilesAreWellFormedAndTheSymbolicOneOnlyFills) {
  const icon::Drawing& drawing = icon::TheDrawing();
  for (const QString& svg : {icon::ScalableSvg(drawing), icon::SymbolicSvg(drawing)}) {
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  }
  const QString symbolic = icon::SymbolicSvg(drawing);
  EXPECT_TRUE(symbolic.contains(QStringLiteral("viewBox=\"0 0 16 16\"")));
  EXPECT_FALSE(symbolic.contains(QStringLiteral("stroke")));
  EXPECT_FALSE(symbolic.contains(QStringLiteral("gradient")));
}

}  // namespace
