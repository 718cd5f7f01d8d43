#include "ui/ImageButton.h"

#include <QPainter>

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
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(), lit_.deviceIndependentSize()), QColor(255, 255, 255, 40));
  }
  update();
}

void ImageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int shift = isDown() ? 1 : 0;
  painter.drawPixmap(shift, shift, underMouse() ? lit_ : picture_);
}

}  // namespace ui
