#include "engine/real/net/hls/HlsSource.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "engine/real/net/WholeBody.h"
#include "engine/real/net/hls/HlsPlaylist.h"
#include "engine/real/net/hls/HlsSchedule.h"
#include "engine/real/net/hls/HlsSegment.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// A segment is held whole before it goes to the ring: seconds of sound, or of the cheapest
// muxed video variant (16 MiB is over 20 s at 6 Mbit/s).
constexpr std::size_t kMaxSegmentBytes = 16 * 1024 * 1024;
// An initialisation section is a few boxes of codec setup (or a TS program table).
constexpr std::size_t kMaxMapBytes = 1024 * 1024;
constexpr int kMaxMasterDepth = 2;
// Failed GETs in a row before the stream is given up.
constexpr int kMaxFailures = 3;

class HlsSource final : public Producer {
 public:
  HlsSource(std::shared_ptr<Stream> stream, std::string url, std::string body, std::string headers)
      : stream_(std::move(stream)),
        firstUrl_(std::move(url)),
        firstBody_(std::move(body)),
        headers_(std::move(headers)) {}

  Ended Run(StreamWriter& writer) override;

 private:
  std::optional<HlsPlaylist> MediaPlaylist(std::string url, std::string body);
  bool Follow(HlsPlaylist playlist);
  bool Reload(HlsPlaylist& playlist);
  bool PlaySegment(const HlsSegment& segment, std::string_view map);
  WholeBody FetchSegment(const std::string& uri, Millis within);
  WholeBody Request(const std::string& url, std::size_t limit, Millis within);
  bool WriteSegment(std::string_view bytes);
  bool Write(const char* data, std::size_t size);
  // No effect on the stream once it is ready, which then just ends.
  void Fail(int error) {
    failed_ = true;
    stream_->Fail(error);
  }
  bool SleepUntil(Clock::time_point when);

  std::shared_ptr<Stream> stream_;
  StreamWriter* writer_ = nullptr;  // while Run runs
  std::string firstUrl_;
  std::string firstBody_;
  std::string headers_;   // the latest playlist reply's header lines
  std::string url_;       // the media playlist's final address, the base of its URIs
  std::string lastBody_;  // to tell a changed reload from an unchanged one
  std::string map_;       // the initialisation section written last
  std::optional<std::string> title_;
  HlsSchedule schedule_{Clock::now(), 0};  // set afresh when the media playlist is in hand
  bool published_ = false;
  bool failed_ = false;
  // Counted apart: a good reload says nothing of the segments, so segments that all fail
  // end the stream however well the playlist loads.
  int reloadFailures_ = 0;
  int segmentFailures_ = 0;
};

Producer::Ended HlsSource::Run(StreamWriter& writer) {
  writer_ = &writer;
  auto playlist = MediaPlaylist(std::move(firstUrl_), std::move(firstBody_));
  if (playlist) Follow(std::move(*playlist));
  writer_ = nullptr;
  return failed_ || stream_->Dead() ? Ended::kFailed : Ended::kSourceEnded;
}

// Follows master playlists down to the media playlist to play.
std::optional<HlsPlaylist> HlsSource::MediaPlaylist(std::string url, std::string body) {
  for (int depth = 0; depth <= kMaxMasterDepth; ++depth) {
    auto playlist = ParseHls(body);
    if (!playlist) {
      Fail(BASS_ERROR_PLAYLIST);
      return std::nullopt;
    }
    if (!playlist->master) {
      url_ = std::move(url);
      lastBody_ = std::move(body);
      return playlist;
    }
    const auto choice = ChooseAudio(*playlist);
    const auto next = choice ? ResolveHlsUri(url, *choice) : std::nullopt;
    if (!next) {
      Fail(BASS_ERROR_PLAYLIST);
      return std::nullopt;
    }
    auto reply = FetchWhole(*stream_, *next, HlsPlaylist::kMaxPlaylistBytes,
                            Millis(stream_->options.timeoutMs));
    if (reply.error != BASS_OK) {
      Fail(reply.error);
      return std::nullopt;
    }
    url = std::move(reply.url);
    body = std::move(reply.body);
    headers_ = std::move(reply.headers);
  }
  Fail(BASS_ERROR_PLAYLIST);
  return std::nullopt;
}

bool HlsSource::Follow(HlsPlaylist playlist) {
  std::optional<std::uint64_t> next;  // the sequence number of the next segment to play
  schedule_ = HlsSchedule(Clock::now(), playlist.targetSeconds);
  while (!stream_->Dead()) {
    if (playlist.encrypted) {
      Fail(BASS_ERROR_PROTOCOL);
      return false;
    }
    const auto& segments = playlist.segments;
    if (!segments.empty()) {
      const std::uint64_t first = segments.front().sequence;
      const std::uint64_t last = segments.back().sequence;
      // A cache may serve a playlist a little behind the one before: nothing new in it. When the
      // numbering falls back by more than a window, the server started afresh; join it afresh.
      if (next && *next > last + 1 + segments.size()) {
        next.reset();
        if (published_) writer_->MarkRestart();
      }
      if (!next) next = segments[LiveStartIndex(playlist)].sequence;
      // Segments that left the window before we got to them are lost; go on with the oldest.
      next = std::max(*next, first);
      for (std::size_t i = static_cast<std::size_t>(*next - first); i < segments.size(); ++i) {
        if (!PlaySegment(segments[i], playlist.MapOf(segments[i]))) return false;
        next = segments[i].sequence + 1;
        schedule_.Advanced(Clock::now());
        if (!playlist.ended && schedule_.ReloadDue(Clock::now())) break;
      }
      if (playlist.ended && *next > last) return true;
    } else if (playlist.ended) {
      return true;
    }
    if (schedule_.Stale(Clock::now())) {
      Fail(BASS_ERROR_TIMEOUT);
      return false;
    }
    if (!SleepUntil(schedule_.NextReload())) return false;
    if (!Reload(playlist)) return false;
  }
  return false;
}

bool HlsSource::Reload(HlsPlaylist& playlist) {
  const auto began = Clock::now();
  auto reply = Request(url_, HlsPlaylist::kMaxPlaylistBytes, schedule_.Target());
  std::optional<HlsPlaylist> fresh;
  if (reply.error == BASS_OK) fresh = ParseHls(reply.body);
  if (!fresh || fresh->master) {
    // A passing failure keeps the old playlist, so the next reload comes half a target later.
    schedule_.Reloaded(began, playlist.targetSeconds, false);
    if (++reloadFailures_ < kMaxFailures) return !stream_->Dead();
    Fail(reply.error != BASS_OK ? reply.error : BASS_ERROR_PLAYLIST);
    return false;
  }
  reloadFailures_ = 0;
  schedule_.Reloaded(began, fresh->targetSeconds, reply.body != lastBody_);
  url_ = std::move(reply.url);
  headers_ = std::move(reply.headers);
  lastBody_ = std::move(reply.body);
  playlist = std::move(*fresh);
  return true;
}

bool HlsSource::PlaySegment(const HlsSegment& segment, std::string_view map) {
  const auto within = 2 * std::max(HlsSchedule::Bounded(segment.seconds), schedule_.Target());
  const auto uri = ResolveHlsUri(url_, segment.uri);
  auto reply = uri ? FetchSegment(*uri, within) : WholeBody{};
  if (!uri) reply.error = BASS_ERROR_PLAYLIST;
  if (stream_->Dead()) return false;
  if (reply.error != BASS_OK) {
    // A lost segment is a short jump in the programme; several in a row, the end of it.
    if (++segmentFailures_ < kMaxFailures) return true;
    Fail(reply.error);
    return false;
  }
  segmentFailures_ = 0;
  const bool newMap = map != map_;
  if (published_ && (segment.discontinuity || newMap)) writer_->MarkRestart();
  if (newMap) {
    map_ = map;
    if (!map_.empty()) {
      const auto mapUri = ResolveHlsUri(url_, map_);
      auto init = mapUri ? Request(*mapUri, kMaxMapBytes, within) : WholeBody{};
      if (!mapUri || init.error != BASS_OK) {
        Fail(mapUri ? init.error : BASS_ERROR_PLAYLIST);
        return false;
      }
      if (!Write(init.body.data(), init.body.size())) return false;
    }
  }
  return WriteSegment(reply.body);
}

// A segment whose connection froze is asked for again on a new one rather than lost; each
// frozen try counts among the failures in a row.
WholeBody HlsSource::FetchSegment(const std::string& uri, Millis within) {
  for (;;) {
    auto reply = Request(uri, kMaxSegmentBytes, within);
    if (!reply.frozen || segmentFailures_ + 1 >= kMaxFailures || stream_->Dead()) return reply;
    ++segmentFailures_;
  }
}

// Every request waits its turn on the schedule, so no playlist sets the pace of requests.
WholeBody HlsSource::Request(const std::string& url, std::size_t limit, Millis within) {
  if (!SleepUntil(schedule_.NextRequest())) {
    WholeBody none;
    none.error = BASS_ERROR_UNKNOWN;  // the stream died meanwhile
    return none;
  }
  schedule_.Requested(Clock::now());
  return FetchWhole(*stream_, url, limit, within);
}

// Packed audio loses its ID3 tags on the way; their title is marked where the segment starts.
bool HlsSource::WriteSegment(std::string_view bytes) {
  SegmentHead head;
  bool started = false;
  const SegmentHead::Sink audio = [&](const char* data, std::size_t size) {
    if (!started) {
      started = true;
      auto title = ShoutcastTitle(head.Tags());
      if (title && title != title_) {
        writer_->MarkTitle(*title);
        title_ = std::move(title);
      }
    }
    return Write(data, size);
  };
  return head.Feed(bytes.data(), bytes.size(), audio) && head.Finish(audio);
}

// The first bytes publish the stream: the playlist's reply headers, and the decoder's input
// format from what the bytes are.
bool HlsSource::Write(const char* data, std::size_t size) {
  if (!published_) {
    writer_->SizeRing(0);  // the decoder finds the bit rate
    const char* type = ContentTypeFor(SniffSegment(std::string_view(data, size)));
    writer_->PublishHeaders(false, headers_, type ? type : "", std::nullopt, false);
    published_ = true;
  }
  return writer_->Bytes(data, size);
}

// Waits in curl's poll, which Kill() wakes, so a freed stream ends at once.
bool HlsSource::SleepUntil(Clock::time_point when) {
  while (!stream_->Dead()) {
    const auto left = std::chrono::duration_cast<Millis>(when - Clock::now()).count();
    if (left <= 0) return true;
    curl_multi_poll(stream_->Multi(), nullptr, 0, static_cast<int>(std::min<long>(left, 1000)),
                    nullptr);
  }
  return false;
}

}  // namespace

std::unique_ptr<Producer> HlsProducer(std::shared_ptr<Stream> stream, std::string url,
                                      std::string body, std::string headers) {
  return std::make_unique<HlsSource>(std::move(stream), std::move(url), std::move(body),
                                     std::move(headers));
}

}  // namespace engine
