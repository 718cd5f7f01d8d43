#include <cmath>

#include "assets/icon/IconDrawing.h"

namespace icon {

const Drawing& TheDrawing() {
  static const Drawing drawing{
      .body = {6, 6, 116, 116},
      .bodyRadius = 26,
      .bodyTop = QColor(0x3b, 0x5a, 0x8c),
      .bodyBottom = QColor(0x15, 0x23, 0x3f),
      .rim = QColor(0x8f, 0xb0, 0xe0),
      .rimOpacity = 0.5,
      // Outer waves fainter than the inner ones: the signal fading with distance.
      .waves = {{{44, 38}, {44, 86}, 34, false, 0.55},
                {{84, 38}, {84, 86}, 34, true, 0.55},
                {{53, 48}, {53, 76}, 20, false, 1},
                {{75, 48}, {75, 76}, 20, true, 1}},
      .waveColour = QColor(0xf2, 0x9a, 0x1f),
      .waveWidth = 7,
      .dotCentre = {64, 62},
      .dotRadius = 9,
      .dotTop = QColor(0xff, 0xd2, 0x7a),
      .dotBottom = QColor(0xf2, 0x9a, 0x1f),
      .bars = {{{30, 98, 6, 12}}, {{40, 94, 6, 16}}, {{82, 96, 6, 14}}, {{92, 100, 6, 10}}},
      .barRadius = 1,
      .barColour = QColor(0xe9, 0xe9, 0xe9),
  };
  return drawing;
}

QPointF ArcCentre(const Arc& arc) {
  const QPointF chord = arc.to - arc.from;
  const double length = std::hypot(chord.x(), chord.y());
  const double half = length / 2;
  const double offset = std::sqrt(std::max(0.0, arc.radius * arc.radius - half * half));
  // Screen y grows downwards: the chord turned a quarter clockwise points at the centre of a
  // short arc drawn clockwise.
  const QPointF quarterTurned(-chord.y() / length, chord.x() / length);
  const QPointF middle = (arc.from + arc.to) / 2;
  return middle + (arc.clockwise ? 1.0 : -1.0) * offset * quarterTurned;
}

}  // namespace icon
