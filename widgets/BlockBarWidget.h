// The Qt face of TBlockBar: a child widget that owns the bar, forwards its own size changes
// to it and shows the bar's off-screen image when Qt asks for a paint. A repaint request that
// changed nothing in the image is not passed on, and otherwise only the part the bar painted
// is: the level feed asks 50 times a second, and each update costs a paint and a flush of
// that area to the display. That part goes straight to the X11 window where it can, and
// through Qt's update otherwise.
#pragma once

#include <QWidget>

#include "widgets/BlockBar.h"
#include "widgets/WindowBlit.h"

namespace widgets {

class BlockBarWidget : public QWidget, private BlockBarHost {
 public:
  explicit BlockBarWidget(QWidget* parent = nullptr);

  TBlockBar& Bar() { return bar_; }
  const TBlockBar& Bar() const { return bar_; }

  QSize sizeHint() const override;
  // Showing or hiding the widget is the bar's Visible as well.
  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RepaintRequested() override;
  void SizeChanged(int width, int height) override;
  void HintChanged(const QString& hint) override;
  void VisibleChanged(bool visible) override;
  // Renders the bar's image, adds what changed to the part not yet shown, and notes which
  // state it shows, so that the paint Qt sends after a repaint request hands on that image
  // instead of rendering it again.
  void PaintBar();
  bool ImageIsCurrent() const;

  TBlockBar bar_;
  WindowBlit blit_;
  // The part of the image that may differ from what the screen shows or Qt is to paint.
  QRect unshown_;
  int paintedRepaint_ = -1;
  qint64 paintedImage_ = 0;
};

}  // namespace widgets
