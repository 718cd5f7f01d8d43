// The sleep timer: the volume fades over its last seconds, then the window's Stop runs and the
// volume is set back, so that the next Play sounds at the listener's volume.
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "player/Player.h"
#include "ui/TfrmMain.h"

std::chrono::milliseconds TfrmMain::Now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void TfrmMain::SetSleepTimer(int minutes) {
  RestoreSleepVolume();
  if (minutes == 0) {
    sleep_.Cancel();
    tSleep->stop();
    return;
  }
  sleep_.Start(std::chrono::minutes(minutes), Now());
  tSleep->start(sleep_.NextStep(Now()));
}

void TfrmMain::tSleepTimer() {
  if (!sleep_.Running()) return;
  const std::chrono::milliseconds now = Now();
  if (sleep_.Ended(now)) return EndSleep();
  // Muted, there is nothing to fade; moving the slider would make it heard.
  if (sleep_.Fading(now) && !player_.Muted()) {
    if (sleepVolume_ < 0) sleepVolume_ = sndBar->value();
    sndBar->setValue(static_cast<int>(std::lround(sleepVolume_ * sleep_.Loudness(now))));
  }
  tSleep->start(sleep_.NextStep(now));
}

void TfrmMain::EndSleep() {
  sleep_.Cancel();
  tSleep->stop();
  btnDurClick();
  RestoreSleepVolume();
}

void TfrmMain::RestoreSleepVolume() {
  if (sleepVolume_ >= 0) sndBar->setValue(sleepVolume_);
  sleepVolume_ = -1;
}
