#include "widgets/BlockBarWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace widgets {

BlockBarWidget::BlockBarWidget(QWidget* parent) : QWidget(parent), blit_(this) {
  // The bar paints every pixel of its image, so Qt need not clear the area first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  const QColor window = palette().color(QPalette::Window);
  bar_.SetControlColor(RGB(window.red(), window.green(), window.blue()));
  resize(bar_.Width(), bar_.Height());
  bar_.SetHost(this);
}

QSize BlockBarWidget::sizeHint() const {
  return {bar_.Width(), bar_.Height()};
}

void BlockBarWidget::setVisible(bool visible) {
  QWidget::setVisible(visible);
  bar_.SetVisible(visible);
}

void BlockBarWidget::paintEvent(QPaintEvent* event) {
  if (!ImageIsCurrent()) PaintBar();
  const QRect area = event->rect();
  QPainter painter(this);
  painter.drawImage(area.topLeft(), bar_.Image(), area);
  // What this paint leaves out is still to be shown.
  unshown_ = (QRegion(unshown_) - event->region()).boundingRect();
}

void BlockBarWidget::resizeEvent(QResizeEvent* event) {
  bar_.SetSize(event->size().width(), event->size().height());
}

void BlockBarWidget::RepaintRequested() {
  // A hidden widget is not painted, and its bar may be between two settings of a load.
  if (!isVisible()) {
    update();
    return;
  }
  PaintBar();
  if (unshown_.isEmpty()) return;
  if (blit_.Put(bar_.Image(), unshown_)) {
    unshown_ = QRect();
  } else {
    update(unshown_);
  }
}

void BlockBarWidget::PaintBar() {
  bar_.Paint();
  unshown_ |= bar_.PaintedArea();
  paintedRepaint_ = bar_.RepaintCount();
  paintedImage_ = bar_.Image().cacheKey();
}

bool BlockBarWidget::ImageIsCurrent() const {
  // Writing into the image or replacing it changes its key; a repaint request changes the count.
  return paintedRepaint_ == bar_.RepaintCount() && paintedImage_ == bar_.Image().cacheKey();
}

void BlockBarWidget::SizeChanged(int width, int height) {
  resize(width, height);
}

void BlockBarWidget::HintChanged(const QString& hint) {
  setToolTip(hint);
}

void BlockBarWidget::VisibleChanged(bool visible) {
  if (isHidden() == visible) QWidget::setVisible(visible);
}

}  // namespace widgets
