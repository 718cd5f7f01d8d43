#include "stream/Worker.h"

#include <chrono>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

#include "engine/LogText.h"
#include "engine/bass.h"
#include "sources/Station.h"
#include "stream/SharedState.h"
#include "stream/StatusPath.h"
#include "stream/Tags.h"
#include "stream/WorkerLog.h"
#include "text/Text.h"

namespace stream {
namespace {

constexpr DWORD kStreamFlags = BASS_STREAM_BLOCK | BASS_STREAM_STATUS | BASS_STREAM_AUTOFREE;

// One run of the worker. Every step that shows something or writes shared state goes through
// the window's thread with the run's generation; a step that comes back dropped means the run
// has been superseded (or the player has closed the path) and the run ends.
class Run {
 public:
  Run(std::string address, std::uint64_t generation, StatusPath& path)
      : address_(std::move(address)), generation_(generation), path_(path) {}

  void Go() {
    // The address may come from a playlist someone else wrote.
    const std::string shown = engine::PrintableLogText(address_);
    qCInfo(lcWorker).noquote() << "worker" << generation_ << "connecting to"
                               << QString::fromUtf8(shown.data(),
                                                    static_cast<qsizetype>(shown.size()));
    if (Connect() && Buffer() && HeaderTags() && Callbacks() && Settle()) {
      qCInfo(lcWorker) << "worker" << generation_ << "playing";
      Finish();
    } else {
      qCInfo(lcWorker) << "worker" << generation_ << "ended before playing";
    }
  }

 private:
  bool Send(std::uint32_t code, std::int32_t value = 0, const std::string* text = nullptr) {
    return Keep(
        path_.SendStatus(generation_, StatusMessage{code, value, text ? text->c_str() : nullptr}));
  }
  bool OnWindow(const std::function<void(StationState&)>& action) {
    return Keep(path_.RunOnWindow(generation_, action));
  }
  bool Closing() const { return path_.Closing(); }
  bool Superseded() const { return path_.Superseded(generation_); }
  // A dropped send: free the stream this run created (unless the process is ending) and stop.
  bool Keep(bool delivered) {
    if (delivered) return true;
    if (channel_ && !Closing()) BASS_StreamFree(channel_);
    return false;
  }

  bool Connect();
  bool Buffer();
  bool BufferPass(bool& more);
  bool HeaderTags();
  bool WmaHeaderTags();
  bool IcyHeaderTags();
  bool ShowFormat();
  bool Callbacks();
  bool Settle();
  void Finish();

  const std::string address_;
  const std::uint64_t generation_;
  StatusPath& path_;  // never freed, so it outlives the run (stream/StatusPath.h)
  HSTREAM channel_ = 0;
  bool isWma_ = false;
};

bool Run::Connect() {
  // The previous stream is freed on the window's thread, where no newer worker can have
  // published its own stream yet.
  if (!OnWindow([](StationState&) {
        BASS_StreamFree(StreamChannel.load());
        BASS_MusicFree(StreamChannel.load());
      }))
    return false;
  if (!Send(STATUS_CONNECTING)) return false;
  // A newer worker cancels the creations under way when it starts; one started after that
  // would connect in vain.
  if (Superseded()) return false;
  channel_ = BASS_StreamCreateURL(address_.c_str(), 0, kStreamFlags, OnDownloadStatus, &path_);
  // Connecting can take seconds: the window may have closed or a newer worker started.
  if (Closing() || Superseded()) return Keep(false);
  if (channel_ == 0) {
    qCInfo(lcWorker) << "worker" << generation_ << "no service: engine error"
                     << BASS_ErrorGetCode();
    if (OnWindow([](StationState& station) { station.SetChannel(0); }) && Send(STATUS_NO_SERVICE))
      Finish();
    return false;
  }
  isWma_ = BASS_ChannelGetTags(channel_, BASS_TAG_WMA).has_value();
  return OnWindow([this](StationState& station) {
    station.SetChannel(channel_);
    station.SetWmaStream(isWma_);
  });
}

bool Run::Buffer() {
  for (bool more = true;;) {
    if (!BufferPass(more)) return false;
    if (!more) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBufferingPauseMs));
  }
}

bool Run::BufferPass(bool& more) {
  more = false;
  if (Closing()) return false;  // the process is ending: the engine may be gone
  const QWORD end = BASS_StreamGetFilePosition(channel_, BASS_FILEPOS_END);
  if (end == kFilePosError || end == 0) return true;
  std::int32_t progress;
  if (isWma_) {
    progress = static_cast<std::int32_t>(
        static_cast<DWORD>(BASS_StreamGetFilePosition(channel_, BASS_FILEPOS_WMA_BUFFER)));
  } else {
    const QWORD total = BASS_StreamGetFilePosition(channel_, BASS_FILEPOS_END);
    const QWORD download = BASS_StreamGetFilePosition(channel_, BASS_FILEPOS_DOWNLOAD);
    const QWORD current = BASS_StreamGetFilePosition(channel_, BASS_FILEPOS_CURRENT);
    if (total == kFilePosError || total == 0) return true;
    // Wrapping arithmetic: positions are the engine's and never trusted not to overflow.
    const auto filled = static_cast<std::int64_t>((download - current) * 100);
    const auto quotient = filled / static_cast<std::int64_t>(total);
    progress = static_cast<std::int32_t>(static_cast<DWORD>(quotient));
  }
  if (!Send(STATUS_BUFFERING, progress)) return false;
  more = static_cast<DWORD>(progress) <= kBufferedEnoughPercent;
  return true;
}

bool Run::HeaderTags() {
  return isWma_ ? WmaHeaderTags() : IcyHeaderTags();
}

bool Run::WmaHeaderTags() {
  auto tags = BASS_ChannelGetTags(channel_, BASS_TAG_WMA_META);
  if (!tags) return true;
  for (std::string_view entry : engine::SeriesEntries(*tags)) {
    if (text::StartsWith(entry, "title=")) {
      const std::string name = "1: " + text::From(entry, 7);
      if (!Send(STATUS_STATION_NAME, 0, &name)) return false;
    } else if (text::StartsWith(entry, "author=")) {
      const std::string author = "2: " + text::From(entry, 8);
      if (!Send(STATUS_INFO, 0, &author)) return false;
    }
  }
  return true;
}

bool Run::IcyHeaderTags() {
  auto tags = BASS_ChannelGetTags(channel_, BASS_TAG_ICY);
  if (!tags) tags = BASS_ChannelGetTags(channel_, BASS_TAG_HTTP);
  if (!tags) tags = BASS_ChannelGetTags(channel_, BASS_TAG_OGG);
  if (!tags) return true;
  for (std::string_view entry : engine::SeriesEntries(*tags)) {
    if (text::StartsWith(entry, "icy-name:")) {
      const std::string name = text::From(entry, 10);
      if (!Send(STATUS_STATION_NAME, 0, &name)) return false;
    } else if (text::StartsWith(entry, "icy-br:")) {
      const std::string info = "bitrate: " + text::From(entry, 8);
      if (!Send(STATUS_INFO, 0, &info) || !ShowFormat()) return false;
    }
  }
  return true;
}

// lKbps and lHz, from the bitrate, the format name and the channel information.
bool Run::ShowFormat() {
  const std::int32_t bitrate = StreamBitrate(channel_);
  const char* format = StreamFormatName(channel_);
  const std::string kbps = std::to_string(bitrate) + " kbps " + (format ? format : "");
  BASS_CHANNELINFO info{};
  const bool infoOk = BASS_ChannelGetInfo(channel_, &info) != 0;
  return OnWindow([&](StationState& station) {
    station.SetKbps(kbps);
    if (infoOk) station.SetChannelInfo(info);  // a failed query keeps what the record held
    const BASS_CHANNELINFO& shown = station.ChannelInfo();
    station.SetHz(std::to_string(shown.freq) + " Hz" + (shown.chans == 1 ? " Mono " : " Stereo "));
  });
}

bool Run::Callbacks() {
  if (Superseded() || Closing()) return Keep(false);
  if (isWma_) {
    BASS_ChannelSetSync(channel_, BASS_SYNC_WMA_META, 0, OnMetaSync, &path_);
    BASS_ChannelSetSync(channel_, BASS_SYNC_WMA_CHANGE, 0, OnWmaChangeSync, &path_);
  } else {
    BASS_ChannelSetSync(channel_, BASS_SYNC_META, 0, OnMetaSync, &path_);
    BASS_ChannelSetSync(channel_, BASS_SYNC_OGG_CHANGE, 0, OnMetaSync, &path_);
  }
  ReadStreamTitle(channel_, isWma_, generation_, path_);
  if (isWma_) BASS_ChannelSetSync(channel_, BASS_SYNC_META, 0, OnMetaSync, &path_);
  return true;
}

bool Run::Settle() {
  if (!OnWindow([](StationState& station) {
        // Intended: a station without a site address gets the built-in stream address (not
        // the site's), and a station without a name is then shown by that address.
        if (station.SiteAddress().empty()) station.SetSiteAddress(sources::DefaultStreamUrl());
        if (station.StationName().empty()) station.SetStationName(station.SiteAddress());
        station.SetStatusLine(station.StationName());
      }))
    return false;
  BASS_ChannelPlay(channel_, kFalse);
  // Superseded while starting: the newer worker's stream is the one to hear.
  if (Superseded()) return Keep(false);
  return true;
}

// On the window's thread, so that the player sees the worker end. Dropped for a superseded
// run, which the player no longer waits for anyway.
void Run::Finish() {
  path_.RunOnWindow(generation_,
                    [this](StationState& station) { station.WorkerEnded(generation_); });
}

}  // namespace

int StreamThread(std::string address, std::uint64_t generation, StatusPath& path) {
  // A failure here (memory exhausted, say) ends this attempt, not the player: the watchdog
  // makes the next one.
  try {
    Run(std::move(address), generation, path).Go();
  } catch (const std::exception& failure) {
    qCWarning(lcWorker) << "worker" << generation << "failed:" << failure.what();
  } catch (...) {
    qCWarning(lcWorker) << "worker" << generation << "failed";
  }
  return 0;
}

StartedWorker StartWorker(const std::string& address, StatusPath& path) {
  BASS_Stop();
  StartedWorker started{path.NextGeneration(), {}};
  // Older workers still connecting are superseded: their connections end now rather than
  // once the server answers or the time-out passes, so that repeated starts do not stack
  // connections.
  BASS_StreamCancelCreations();
  try {
    std::thread worker(StreamThread, address, started.generation, std::ref(path));
    started.threadId = worker.get_id();
    worker.detach();
  } catch (const std::system_error&) {
    // No thread could be made; the watchdog tries again.
    started.generation = 0;
  }
  BASS_Start();
  return started;
}

}  // namespace stream
