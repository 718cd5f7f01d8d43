#include "ui/TranslucencyLayer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace ui {

TranslucencyLayer::TranslucencyLayer(QWidget* window, int alpha) : QWidget(window), alpha_(alpha) {
  setObjectName(QStringLiteral("translucency"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(window->rect());
  window->installEventFilter(this);
}

void TranslucencyLayer::SetOutline(const QRegion& outline) {
  hasOutline_ = true;
  outline_ = outline;
  raise();
  update();
}

// Qt repaints an area from the bottom up, starting from transparent pixels on a translucent
// window; so the pixels under this layer are the opaque picture, never an earlier result.
void TranslucencyLayer::paintEvent(QPaintEvent* event) {
  const QRegion inside = hasOutline_ ? outline_ & rect() : QRegion(rect());
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  for (const QRect& part : inside & event->region()) {
    painter.fillRect(part, QColor(0, 0, 0, alpha_));
  }
  for (const QRect& part : (event->region() - inside)) painter.fillRect(part, Qt::transparent);
}

bool TranslucencyLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return false;
}

}  // namespace ui
