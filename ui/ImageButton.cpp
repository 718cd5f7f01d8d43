/*
 * Paints an ImageButton from two pixmaps built together: the keyed picture, and a lit copy shown
 * while the mouse is over it. Pressing the button draws either one a pixel down and right. Artwork
 * is reloaded when the device pixel ratio changes.
 */
#include "ui/ImageButton.h"

#include <QPainter>

#include "assets/Artwork.h"

#include "ui/Picture.h"

namespace ui {

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);  // repaint on entering and leaving
}

// Lit only where the picture is, at any device pixel ratio.
void ImageButton::setPicture(const QImage& image) {
  picture_ = KeyedPixmap(image);
  lit_ = picture_;
  if (!lit_.isNull()) {
    QPainter painter(&lit_);
    // SourceAtop draws the translucent white only over opaque pixels, so keyed-out pixels stay
    // transparent in the lit copy.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(), lit_.deviceIndependentSize()), QColor(255, 255, 255, 40));
  }
  update();
}

void ImageButton::setArtwork(const char* name) {
  artwork_ = name;
  artworkRatio_ = devicePixelRatioF();
  setPicture(artwork::LoadPicture(name, artworkRatio_));
}

void ImageButton::paintEvent(QPaintEvent*) {
  // A new device pixel ratio (another screen, a new scale) reloads the artwork before painting.
  if (artwork_ && devicePixelRatioF() != artworkRatio_) setArtwork(artwork_);
  QPainter painter(this);
  const int shift = isDown() ? 1 : 0;
  painter.drawPixmap(shift, shift, underMouse() ? lit_ : picture_);
}

}  // namespace ui
