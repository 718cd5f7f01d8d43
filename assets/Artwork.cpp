#include "assets/Artwork.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace artwork {

const char* const kSkin = ":/skin/skin.bmp";
const char* const kCloseButton = ":/skin/kapat.bmp";
const char* const kMinimizeButton = ":/skin/minimize.bmp";
const char* const kPlayButton = ":/skin/play.bmp";
const char* const kStopButton = ":/skin/dur.bmp";
const char* const kSoundOnButton = ":/skin/sesacik.bmp";
const char* const kSoundOffButton = ":/skin/seskapali.bmp";
const char* const kLogo = ":/skin/logo.png";

QImage LoadPicture(const char* picture) {
  // Told the format and not to guess, Qt reads with its built-in reader; left to guess, it
  // loads every image-format plugin (and their libraries) to ask each one first.
  const QString name = QString::fromLatin1(picture);
  QImageReader reader(name, QFileInfo(name).suffix().toLatin1());
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

namespace {

constexpr QRgb kKey = 0xFFFF00FF;  // the colour cut out of the 24-bit pictures

// Scaled smoothly, the key colour would tint every pixel along a cut edge; made transparent
// first, it leaves a soft edge instead.
QImage WithoutKey(const QImage& picture) {
  if (picture.hasAlphaChannel())
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] == kKey) row[x] = 0;
    }
  }
  return image;
}

}  // namespace

QImage LoadPicture(const char* picture, qreal devicePixelRatio) {
  const qreal ratio = std::clamp(devicePixelRatio, 1.0, 3.0);
  const int scale = std::clamp(int(std::ceil(ratio - 0.01)), 1, 3);
  QString name = QString::fromLatin1(picture);
  if (scale > 1) name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(scale));
  QImage image = LoadPicture(name.toLatin1().constData());
  if (image.isNull() || scale == ratio) {
    image.setDevicePixelRatio(scale);
    return image;
  }
  const QSize logical = image.size() / scale;
  image =
      WithoutKey(image).scaled(logical * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The ratio the rounded size gives, so that the picture still covers its size exactly.
  image.setDevicePixelRatio(qreal(image.width()) / logical.width());
  return image;
}

}  // namespace artwork
