// The player's artwork, painted in code so that anyone can change it: the skin, the six small
// buttons and the station logo. Shapes are painted smoothly, then cut with a hard edge onto
// the key colour magenta, so no edge pixel is tinted by the key colour. Every picture is
// painted at a whole device pixel ratio `scale` (1, 2, 3): the same drawing at `scale` times
// the pixels.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>

namespace artwork {

inline constexpr QRgb kKey = 0xFFFF00FF;
inline constexpr int kSkinWidth = 543;
inline constexpr int kSkinHeight = 194;
inline constexpr int kWindowHeight = 193;

enum class Glyph { Close, Minimize, Play, Stop, SoundOn, SoundOff };

// 24-bit skin, top-left pixel magenta, with the window's outline cut onto magenta. The outline
// is the 1x one with each pixel made scale x scale, so that it matches the window's shape.
QImage Skin(int scale);
// A 24-bit button on magenta, painted over the skin (of the same scale) at `at` so its edge
// blends into it; `at` and `size` in 1x pixels.
QImage Button(const QImage& skin, QPoint at, int size, Glyph glyph, int scale);
// The 213 x 135 logo with alpha.
QImage Logo(int scale);

// The pixels an antialiased path covers by at least half, as an 8-bit mask.
QImage CoverageMask(const QPainterPath& path, QSize size);
// Pixels outside the mask become the key colour; the result is 24-bit.
QImage CutOnKey(const QImage& art, const QImage& mask);

}  // namespace artwork
