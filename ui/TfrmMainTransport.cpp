// Play, stop, mute, unmute, the volume slider, the reconnecting watchdog and the level feed.
#include <QSlider>
#include <QTimer>
#include <optional>

#include "player/Player.h"
#include "ui/TfrmMain.h"
#include "widgets/BlockBarWidget.h"
#include "widgets/LevelFeed.h"

void TfrmMain::btnPlayClick() {
  player_.Play();
}

void TfrmMain::btnDurClick() {
  player_.Stop();
}

void TfrmMain::btnSesAcikClick() {
  player_.Mute();
}

void TfrmMain::btnSesKapaliClick() {
  player_.Unmute();
}

void TfrmMain::sndBarPropertiesChange() {
  player_.SetVolume(sndBar->value());
}

void TfrmMain::TimerKontrolTimer() {
  player_.WatchdogTick();
}

void TfrmMain::tLevelTimer() {
  const std::optional<DWORD> level = player_.ReadLevel();
  const widgets::LevelPositions levels =
      widgets::LevelFeedPositions(level.has_value(), level.value_or(0));
  lSol->Bar().SetPosition(levels.left);
  lSag->Bar().SetPosition(levels.right);
}

// Nobody sees the meters: the window's thread sleeps instead of feeding them 50 times a
// second. Back in sight, they show the present level at once rather than the one they left.
void TfrmMain::FeedLevelsWhileSeen(bool seen) {
  if (!tLevel || endRequested_) return;
  if (!seen) {
    tLevel->stop();
  } else if (!tLevel->isActive()) {
    tLevelTimer();
    tLevel->start();
  }
}
