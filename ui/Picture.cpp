/*
 * Draws a pixmap unscaled at the widget's origin, reloading named artwork when the device pixel
 * ratio changes. Any press or double click emits pressed. KeyedPixmap masks out one key colour.
 */
#include "ui/Picture.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

#include "assets/Artwork.h"

namespace ui {

Picture::Picture(QWidget* parent) : QWidget(parent) {}

void Picture::setPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  update();
}

void Picture::setArtwork(const char* name) {
  artwork_ = name;
  artworkRatio_ = devicePixelRatioF();
  setPixmap(QPixmap::fromImage(artwork::LoadPicture(name, artworkRatio_)));
}

void Picture::paintEvent(QPaintEvent*) {
  if (artwork_ && devicePixelRatioF() != artworkRatio_) setArtwork(artwork_);
  QPainter painter(this);
  painter.drawPixmap(0, 0, pixmap_);
}

void Picture::mousePressEvent(QMouseEvent*) {
  Q_EMIT pressed();
}

void Picture::mouseDoubleClickEvent(QMouseEvent*) {
  Q_EMIT pressed();
}

QPixmap KeyedPixmap(const QImage& image, QColor key) {
  QPixmap pixmap = QPixmap::fromImage(image);
  // MaskInColor makes only the pixels exactly equal to the key transparent. Every other pixel
  // stays opaque.
  pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(key.rgb(), Qt::MaskInColor)));
  return pixmap;
}

}  // namespace ui
