#include "ui/WindowSight.h"

#include <QEvent>
#include <QWidget>
#include <utility>

namespace ui {

WindowSight::WindowSight(QWidget& window, std::function<void(bool)> changed)
    : window_(window), changed_(std::move(changed)) {
  window_.installEventFilter(this);
}

bool WindowSight::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WinIdChange:
      if (watched == &window_) {
        WatchNativeWindow();
        Update();
      }
      break;
    case QEvent::Expose:
      // The native window has taken the new state by the time its expose event is sent.
      if (watched == native_) {
        exposed_ = native_->isExposed();
        Update();
      }
      break;
    default:
      break;
  }
  return false;
}

// Qt creates the native window on the first show and may create another one later.
void WindowSight::WatchNativeWindow() {
  QWindow* native = window_.windowHandle();
  if (native == native_) return;
  if (native_) native_->removeEventFilter(this);
  native_ = native;
  if (!native_) return;
  native_->installEventFilter(this);
  exposed_ = true;  // a new native window reports its exposure when it is mapped
}

void WindowSight::Update() {
  const bool seen = window_.isVisible() && !window_.isMinimized() && exposed_;
  if (seen == seen_) return;
  seen_ = seen;
  changed_(seen_);
}

}  // namespace ui
