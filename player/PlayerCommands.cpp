// The commands: station selection, play, stop, mute, unmute, volume and the watchdog tick.
#include <algorithm>

#include "player/Player.h"
#include "player/Volume.h"
#include "sources/StationSelection.h"
#include "stream/SharedState.h"
#include "stream/StatusTexts.h"

namespace player {

void Player::OpenStation(const std::string& path) {
  // A playlist path empties the name and the address before any reader may fail.
  if (!path.empty()) SetStationTexts({"", "", texts_.SiteAddress});
  // If SelectStation throws, nothing below runs, so the current stream is left untouched.
  const sources::StationChoice choice = sources::SelectStation(path, texts_);
  SetStationTexts(choice.texts);
  if (choice.showsSlogan) {
    SetStatusLine(texts_.StationName);
    SetTitleLine(sources::StationSlogan);
  }
  // The old stream is stopped and freed before a worker starts its replacement;
  // SetVolumeFromEngine then brings the slider back in line with the engine.
  BASS_Stop();
  BASS_StreamFree(StreamChannel.load());
  RestartStream();
  SetVolumeFromEngine();
  RefreshPlaying();
}

void Player::Play() {
  RestartStream();
  SetVolumeFromEngine();
  SetWantsToPlay(true);
  RefreshPlaying();
}

void Player::Stop() {
  SetWantsToPlay(false);
  BASS_Stop();
  outputRuns_ = false;
  RefreshPlaying();
}

void Player::Mute() {
  SetMuted(true);
  BASS_SetVolume(0.0f);
}

void Player::Unmute() {
  SetMuted(false);
  // Mute left volume_ as it was, so unmuting restores the slider's level.
  BASS_SetVolume(SliderToVolume(volume_));
}

void Player::SetVolume(int position) {
  position = std::clamp(position, 0, 100);
  // An unchanged position touches neither the engine nor the signal. For example, 150 clamps to
  // 100 and is dropped when the volume is already 100.
  if (position == volume_) return;
  volume_ = position;
  BASS_SetVolume(SliderToVolume(volume_));
  Q_EMIT volumeChanged();
}

void Player::SetVolumeFromEngine() {
  SetVolume(VolumeToSlider(BASS_GetVolume()));
}

void Player::WatchdogTick() {
  if (BASS_ChannelIsActive(StreamChannel.load()) == BASS_ACTIVE_PLAYING) return;
  // The no-service status is put on screen at once, before Play reconnects.
  SetStatusLine(stream::kNoServiceText);
  RepaintStatusLine();
  Play();
}

}  // namespace player
