// The player: what it plays, what it shows and what the listener asked for, with the commands
// that change it. The window and the desktop's media controls are views of it: they read the
// getters, follow the signals and call the commands.
//
// Window's thread only. Each change signal fires once per real change, after the new value
// is in place; a setter or step that leaves a value as it was fires nothing. The stream and
// site addresses, the current stream, its format record and the worker have no signal: no
// view follows them, and they are read when needed.
//
// The player owns its values and its status path (stream/StatusPath.h): statuses and worker
// steps reach it there, on the window's thread, as the stream::StationState it implements.
// What the engine's callback threads must read stays process-wide: StreamChannel and
// IsWmaStream (stream/SharedState.h), written here. A new Player has a path of its own, so the
// workers of an older one send into a closed path and are dropped. One Player at a time.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "engine/bass.h"
#include "sources/Station.h"
#include "stream/StationState.h"
#include "stream/StatusPath.h"

namespace player {

class Player : public QObject, private stream::StationState {
  Q_OBJECT

 public:
  explicit Player(QObject* parent = nullptr);
  ~Player() override;

  // How starting the engine went: the window tells the listener of a failure and ends.
  enum class EngineStart { kStarted, kWrongVersion, kNoDevice };
  // Starts the engine on the default output with the player's settings, for this window.
  EngineStart StartEngine(void* window);
  // Closes the status path and frees the engine; workers still running find the path closed
  // and touch nothing more. Never waits for them.
  void EndEngine();

  // Station texts (code page 1254 or UTF-8 bytes, as their sources gave them).
  const std::string& StationName() const override { return texts_.StationName; }
  const std::string& StreamUrl() const { return texts_.StreamUrl; }
  const std::string& SiteAddress() const override { return texts_.SiteAddress; }
  // The latest title, at most 58 characters.
  const std::string& NowPlaying() const { return nowPlaying_; }
  // The current stream (0 when none), whether it carries WMA header tags, its format record.
  HSTREAM Channel() const;
  bool IsWma() const;
  const BASS_CHANNELINFO& ChannelInfo() const override { return channelInfo_; }
  // One step of the window's level feed: the current stream's level (BASS_ChannelGetLevel)
  // while it plays, nothing otherwise. Playing is refreshed on the way and its poll starts
  // over, so while the feed runs the window's thread wakes for it alone.
  std::optional<DWORD> ReadLevel();
  // The generation of the last worker started while it runs; 0 once it has ended.
  std::uint64_t WorkerGeneration() const { return worker_; }
  // The last worker's thread id. Recorded for inspection only.
  std::thread::id WorkerThreadId() const { return workerThreadId_; }
  // The two text lines and the two format labels, as the window shows them.
  const std::string& StatusLine() const { return statusLine_; }
  const std::string& TitleLine() const { return titleLine_; }
  const std::string& KbpsText() const { return kbps_; }
  const std::string& HzText() const { return hz_; }
  // The path the workers and the engine's callbacks send through. Tests send through it
  // as a worker would.
  stream::StatusPath& StatusPath() const { return status_; }
  // The listener's wish: play (the watchdog reconnects) or stop. True from the start.
  bool WantsToPlay() const { return wantsToPlay_; }
  // Volume in percent, 0..100, as the slider shows it.
  int Volume() const { return volume_; }
  bool Muted() const { return muted_; }
  // The channel plays and the output runs. Refreshed by the commands, by the level feed and
  // at least every kPlayingPollMs while the player lives.
  bool Playing() const { return playing_; }

  static constexpr int kPlayingPollMs = 250;

 public Q_SLOTS:
  // Station selection and restart of the stream. Raises sources::InputError when a file
  // exists but cannot be read; nothing is restarted then, and the texts keep what they held
  // (with a path: the name and the address emptied).
  void OpenStation(const std::string& path);
  // Takes these station texts as they are, without restarting the stream; Play connects to
  // the address.
  void SetStationTexts(const sources::StationTexts& texts);
  // Reconnects on the current address and switches the watchdog on.
  void Play();
  // Switches the watchdog off and stops the output.
  void Stop();
  void Mute();
  void Unmute();
  // A new volume position (held within 0..100); the engine follows a real change only.
  void SetVolume(int position);
  // The volume position from the engine's output volume.
  void SetVolumeFromEngine();
  // One tick of the watchdog: reconnects unless the channel plays.
  void WatchdogTick();
  // Re-reads whether the channel plays.
  void RefreshPlaying();

 Q_SIGNALS:
  void stationNameChanged();
  void nowPlayingChanged();
  void statusLineChanged();
  void titleLineChanged();
  void kbpsChanged();
  void hzChanged();
  // The status line must be on screen now, not at the next idle moment.
  void statusLineRepaintRequested();
  void wantsToPlayChanged();
  void volumeChanged();
  void mutedChanged();
  void playingChanged();

 private:
  // stream::StationState: how statuses and worker steps reach the player.
  void SetStatusLine(const std::string& text) override;
  void SetTitleLine(const std::string& text) override;
  void SetKbps(const std::string& text) override;
  void SetHz(const std::string& text) override;
  void RepaintStatusLine() override;
  void SetStationName(const std::string& name) override;
  void SetSiteAddress(const std::string& address) override;
  void SetNowPlaying(const std::string& title) override;
  void SetChannel(HSTREAM channel) override;
  void SetWmaStream(bool isWma) override;
  void SetChannelInfo(const BASS_CHANNELINFO& info) override;
  void WorkerEnded(std::uint64_t generation) override;

  void SetStreamUrl(const std::string& address);
  // Stops the output, starts a worker on StreamUrl and resumes the output.
  void RestartStream();
  void SetWantsToPlay(bool wants);
  void SetMuted(bool muted);
  void SetPlaying(bool playing);

  sources::StationTexts texts_;
  std::string nowPlaying_;
  BASS_CHANNELINFO channelInfo_{};
  std::uint64_t worker_ = 0;
  std::thread::id workerThreadId_;
  std::string statusLine_, titleLine_;
  std::string kbps_ = "0 kbps aac";
  std::string hz_ = "0 Hz";
  bool wantsToPlay_ = true;
  int volume_ = 0;
  bool muted_ = false;
  bool playing_ = false;
  bool outputRuns_ = true;  // the engine's output: stopped by Stop, resumed by every restart
  QTimer playingPoll_;
  stream::StatusPath& status_;  // outlives the player: see stream/StatusPath.h
};

}  // namespace player
