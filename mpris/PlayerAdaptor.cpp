/*
 * Serves the MPRIS player interface by reading and commanding the Player held by the
 * MediaControls, one forward per property or method. Pause and Stop both call Stop, and
 * PlaybackStatus reports only Playing or Stopped, so a paused state never reaches the bus.
 */
#include <algorithm>
#include <cmath>

#include "mpris/Adaptors.h"
#include "mpris/MediaControls.h"
#include "player/Player.h"

namespace mpris {

PlayerAdaptor::PlayerAdaptor(MediaControls& controls, QObject* exported)
    : QDBusAbstractAdaptor(exported), controls_(controls) {}

player::Player& PlayerAdaptor::Player() const {
  return controls_.Player();
}

QString PlayerAdaptor::PlaybackStatus() const {
  return Player().Playing() ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QVariantMap PlayerAdaptor::Metadata() const {
  return controls_.Metadata();
}

double PlayerAdaptor::Volume() const {
  return Player().Volume() / 100.0;
}

// Sets the player's volume, which the window's slider follows as it does any change.
void PlayerAdaptor::SetVolume(double volume) {
  if (std::isnan(volume)) return;
  // A NaN would pass through clamp unchanged and give lround an unspecified result, hence the
  // check before it. For example, 0.456 becomes 45.6 and rounds to 46 percent, and 1.7 is clamped
  // to 1.0, giving 100.
  Player().SetVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0)));
}

void PlayerAdaptor::Play() {
  Player().Play();
}

void PlayerAdaptor::Pause() {
  Player().Stop();
}

void PlayerAdaptor::PlayPause() {
  if (Player().Playing()) {
    Player().Stop();
  } else {
    Player().Play();
  }
}

void PlayerAdaptor::Stop() {
  Player().Stop();
}

}  // namespace mpris
