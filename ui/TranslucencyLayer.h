// The topmost child of a window that is translucent pixel by pixel (where the window system
// composites). Whatever the window and its controls paint in an area, this layer paints last:
// it scales those pixels to the window's alpha inside the outline and clears them outside.
// So the window shows exactly its opaque picture, cut to the outline and translucent, and the
// cut-away pixels are transparent rather than the key colour. Lying above every control, it
// also keeps the level meters from writing their opaque pixels straight to the X11 window.
#pragma once

#include <QRegion>
#include <QWidget>

namespace ui {

class TranslucencyLayer : public QWidget {
  Q_OBJECT

 public:
  // Covers window, follows its size and lets every mouse event through to what lies below.
  TranslucencyLayer(QWidget* window, int alpha);

  // Pixels outside the outline become transparent; before an outline is given none are cut.
  void SetOutline(const QRegion& outline);
  int Alpha() const { return alpha_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int alpha_;
  bool hasOutline_ = false;
  QRegion outline_;
};

}  // namespace ui
