/*
 * Per-test setup and teardown for the window tests, plus helpers to reach controls, pump events
 * and read the fake engine's call log. SetUp points the state folder at this test's own temporary
 * folder, installs the fake engine and creates a fresh player. It also routes message boxes, input
 * boxes and http URLs into recorders. Window() builds the window on first use; TearDown destroys
 * it before the player and drains pending events.
 */
#include "tests/integration/ui/WindowFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <thread>

#include "sources/Station.h"
#include "stream/SharedState.h"
#include "ui/EffectLabel.h"

namespace ui_test {

void WindowTest::SetUp() {
  // Set before any player or window exists, so all state they write lands in this test's folder.
  qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state_.path()));
  engine::SetBackend(fake_);
  // A fresh player: workers of earlier tests send into their own player's closed status path,
  // and whatever they send is dropped.
  player_ = std::make_unique<player::Player>();
  ui::SetMessageBoxFunction([this](const ui::MessageBoxRequest& box) { boxes_.push_back(box); });
  ui::SetInputBoxFunction([this](const ui::InputBoxRequest& box) { inputs_.push_back(box); });
  TfrmMain::SetHandlerErrorFunction({});
  QDesktopServices::setUrlHandler("http", &urls_, "Open");
}

void WindowTest::TearDown() {
  // The window goes first because it was built on *player_ and must not outlive it.
  window_.reset();
  player_.reset();  // closes its status path: this test's workers are dropped from now on
  // Ten rounds of events with 2 ms sleeps let queued events and deferred deletions from the closed
  // window run before the next test.
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  QDesktopServices::unsetUrlHandler("http");
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

TestWindow& WindowTest::Window() {
  if (!window_) window_ = std::make_unique<TestWindow>(*player_);
  return *window_;
}

void WindowTest::ShowWindow() {
  Window().show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  ClearCalls();
}

QString WindowTest::Text(const char* label) {
  return Control<ui::EffectLabel>(label)->text();
}

bool WindowTest::PumpUntil(const std::function<bool()>& done) {
  // 500 rounds of up to 10 ms of events plus a 10 ms sleep give at least five seconds; done() is
  // checked once more at the end.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

bool WindowTest::CalledWith(const std::string& prefix) const {
  const auto calls = fake_->Calls();
  return std::any_of(calls.begin(), calls.end(),
                     [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
}

HSTREAM WindowTest::PlayingStream(DWORD level) {
  // The calls made to set the stream up are cleared at the end, so a test's log starts after it;
  // storing the handle in StreamChannel makes it the window's current stream.
  const HSTREAM handle = fake_->StreamCreateURL("http://127.0.0.1/", 0, 0, nullptr, nullptr);
  fake_->ChannelPlay(handle, kFalse);
  fake_->SetActive(handle, BASS_ACTIVE_PLAYING);
  fake_->SetLevel(handle, level);
  StreamChannel.store(handle);
  fake_->ClearCalls();
  return handle;
}

bool PaintSpy::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) onPaint_();
  // The filter never consumes the event; it only observes paints.
  return QObject::eventFilter(watched, event);
}

}  // namespace ui_test
