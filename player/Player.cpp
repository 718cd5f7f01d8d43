/*
 * Holds the player's state and applies what statuses and workers send through the StationState
 * setters. Each setter emits its signal only on a real change, through Update. Starting the
 * engine, restarting the worker and reading the level live here. The stream handle and the WMA
 * flag go into process-wide atomics, where the engine's callback threads read them, and a timer
 * re-reads Playing every kPlayingPollMs.
 */
#include "player/Player.h"

#include "stream/EngineConfig.h"
#include "stream/SharedState.h"
#include "stream/Worker.h"

namespace player {
namespace {

// Assigns and signals when the value differs; true when it did.
template <typename T, typename Signal>
bool Update(T& stored, const T& now, Player* player, Signal signal) {
  // Equality gates both the store and the signal, so a status a worker repeats emits nothing.
  if (stored == now) return false;
  stored = now;
  Q_EMIT(player->*signal)();
  return true;
}

}  // namespace

// A path of its own: whatever an older player's workers still send goes into that player's
// closed path and is dropped.
Player::Player(QObject* parent) : QObject(parent), status_(stream::StatusPath::Open(*this)) {
  stream::ResetStreamState();
  playingPoll_.setInterval(kPlayingPollMs);
  connect(&playingPoll_, &QTimer::timeout, this, &Player::RefreshPlaying);
  playingPoll_.start();
}

Player::~Player() {
  status_.Close();
}

Player::EngineStart Player::StartEngine(void* window) {
  // The engine's major and minor version, in the high 16 bits, must equal the header's
  // BASSVERSION.
  if ((BASS_GetVersion() >> 16) != BASSVERSION) return EngineStart::kWrongVersion;
  // The engine opens on the default device (-1) at 44100 Hz. The plugin loads are not checked, so
  // a plugin that fails to load does not fail the start.
  if (!BASS_Init(-1, 44100, 0, window, nullptr)) return EngineStart::kNoDevice;
  BASS_PluginLoad("basswma", 1);
  BASS_PluginLoad("bass_aac.dll", 1);
  stream::ConfigureEngine();
  return EngineStart::kStarted;
}

void Player::EndEngine() {
  // Closing the path first means workers still running find it closed before the engine is freed.
  status_.Close();
  BASS_Free();
}

void Player::RestartStream() {
  // Every restart sets outputRuns_ back to true, undoing Stop. worker_ takes the new generation,
  // so WorkerEnded from any older worker is ignored.
  const stream::StartedWorker started = stream::StartWorker(texts_.StreamUrl, status_);
  workerThreadId_ = started.threadId;
  outputRuns_ = true;
  worker_ = started.generation;
}

HSTREAM Player::Channel() const {
  return StreamChannel.load();
}
bool Player::IsWma() const {
  return IsWmaStream.load();
}

std::optional<DWORD> Player::ReadLevel() {
  const HSTREAM channel = StreamChannel.load();
  // Playing requires the output to be running and a nonzero channel that is active. Restarting the
  // poll below means the timer does not also fire while the level feed keeps calling.
  const bool active = BASS_ChannelIsActive(channel) == BASS_ACTIVE_PLAYING;
  SetPlaying(outputRuns_ && channel != 0 && active);
  playingPoll_.start();
  if (!active) return std::nullopt;
  return BASS_ChannelGetLevel(channel);
}

void Player::SetStatusLine(const std::string& text) {
  Update(statusLine_, text, this, &Player::statusLineChanged);
}

void Player::SetTitleLine(const std::string& text) {
  Update(titleLine_, text, this, &Player::titleLineChanged);
}

void Player::SetKbps(const std::string& text) {
  Update(kbps_, text, this, &Player::kbpsChanged);
}

void Player::SetHz(const std::string& text) {
  Update(hz_, text, this, &Player::hzChanged);
}

void Player::RepaintStatusLine() {
  Q_EMIT statusLineRepaintRequested();
}

void Player::SetStationName(const std::string& name) {
  Update(texts_.StationName, name, this, &Player::stationNameChanged);
}

void Player::SetStreamUrl(const std::string& address) {
  // Address changes emit nothing; RestartStream reads StreamUrl when it starts a worker.
  texts_.StreamUrl = address;
}

void Player::SetSiteAddress(const std::string& address) {
  texts_.SiteAddress = address;
}

void Player::SetStationTexts(const sources::StationTexts& texts) {
  SetStationName(texts.StationName);
  SetStreamUrl(texts.StreamUrl);
  SetSiteAddress(texts.SiteAddress);
}

void Player::SetNowPlaying(const std::string& title) {
  Update(nowPlaying_, title, this, &Player::nowPlayingChanged);
}

void Player::SetChannel(HSTREAM channel) {
  StreamChannel.store(channel);
}

void Player::SetWmaStream(bool isWma) {
  IsWmaStream.store(isWma);
}

void Player::SetChannelInfo(const BASS_CHANNELINFO& info) {
  channelInfo_ = info;
}

void Player::WorkerEnded(std::uint64_t generation) {
  // An older worker's end is no news: the player waits for the last one started.
  if (generation == worker_) worker_ = 0;
}

void Player::SetWantsToPlay(bool wants) {
  Update(wantsToPlay_, wants, this, &Player::wantsToPlayChanged);
}

void Player::SetMuted(bool muted) {
  Update(muted_, muted, this, &Player::mutedChanged);
}

void Player::RefreshPlaying() {
  const HSTREAM channel = StreamChannel.load();
  // This is the same test as in ReadLevel, but without restarting the poll.
  SetPlaying(outputRuns_ && channel != 0 && BASS_ChannelIsActive(channel) == BASS_ACTIVE_PLAYING);
}

void Player::SetPlaying(bool playing) {
  Update(playing_, playing, this, &Player::playingChanged);
}

}  // namespace player
