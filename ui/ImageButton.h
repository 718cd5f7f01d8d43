// A button drawn as a small picture whose key-coloured pixels are transparent. It lightens
// while the mouse is over it and moves by one pixel while pressed, so a click can be felt.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace ui {

class ImageButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ImageButton(QWidget* parent = nullptr);

  void setPicture(const QImage& image);
  // One of the artwork's pictures, kept at the device pixel ratio it is drawn at (as Picture).
  void setArtwork(const char* name);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
  QPixmap lit_;  // the picture under the mouse
  const char* artwork_ = nullptr;
  qreal artworkRatio_ = 0;
};

}  // namespace ui
