// Whether anyone can see a window: shown, not minimised, and exposed by the window system.
// Follows Qt's show, hide, window state and expose events of the window and its native
// window; nothing is polled.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

class QWidget;

namespace ui {

class WindowSight : public QObject {
 public:
  // changed(seen) runs on the window's thread each time the answer turns. Until the window
  // says otherwise, it counts as seen.
  WindowSight(QWidget& window, std::function<void(bool seen)> changed);

  bool Seen() const { return seen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchNativeWindow();
  void Update();

  QWidget& window_;
  std::function<void(bool)> changed_;
  QPointer<QWindow> native_;  // the native window watched for exposure, once there is one
  bool exposed_ = true;
  bool seen_ = true;
};

}  // namespace ui
