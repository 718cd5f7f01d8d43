#include "assets/Artwork.h"

#include <QFileInfo>
#include <QImageReader>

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

}  // namespace artwork
