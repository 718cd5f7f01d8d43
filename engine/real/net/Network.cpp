#include "engine/real/net/Network.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <set>

#include "engine/Log.h"
#include "engine/real/net/CurlRequest.h"
#include "engine/real/net/HeaderLines.h"
#include "engine/real/net/PlaylistAtUrl.h"
#include "engine/real/net/Producer.h"
#include "engine/real/net/Retries.h"
#include "engine/real/net/hls/HlsPlaylist.h"
#include "engine/real/net/hls/HlsSource.h"
#include "engine/real/net/icy/IcyReader.h"
#include "engine/real/net/icy/ReplayFilter.h"
#include "engine/real/net/mmsh/Mmsh.h"
#include "engine/real/tags/Text.h"

namespace engine {

bool IsStreamAddress(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
         IsMmshAddress(url);
}

namespace {

constexpr int kMaxPlaylistDepth = 3;
constexpr std::size_t kClassifyBytes = 16;

// Leading digits of a header value ("128", "128,128", "bitrate=128;channels=2").
int Kbps(std::string_view text) {
  int kbps = 0;
  std::from_chars(text.data(), text.data() + text.size(), kbps);
  return kbps;
}

// 0 when no header names it.
int BitrateFromHeaders(const HeaderLines& headers) {
  for (const char* name : {"icy-br", "ice-bitrate", "x-audiocast-bitrate"}) {
    if (auto value = headers.Value(name); value && Kbps(*value) > 0) return Kbps(*value);
  }
  if (auto info = headers.Value("ice-audio-info")) {
    const auto at = info->find("bitrate=");
    if (at != std::string::npos && Kbps(std::string_view(*info).substr(at + 8)) > 0)
      return Kbps(std::string_view(*info).substr(at + 8));
  }
  return 0;
}

// One HTTP(S) transfer of the stream's network thread.
class Transfer {
 public:
  // kUnreachable: failed, but the stream's creation is to try again (options.lostAt).
  enum class Outcome { kDone, kPlaylist, kWindowsMedia, kFailed, kUnreachable };

  // `again`: a reconnection of a stream that already plays; its reply only carries audio on.
  Transfer(std::shared_ptr<Stream> stream, std::string url, ReplayFilter& replay, bool again)
      : stream_(std::move(stream)),
        url_(std::move(url)),
        replay_(replay),
        again_(again),
        retrying_(!again && stream_->options.lostAt.has_value()),
        writer_(*stream_) {}

  Outcome Run();
  const std::string& Body() const { return body_; }
  bool BodyIsPlaylist() const { return kind_ == BodyKind::kPlaylist; }
  const std::string& Url() const { return url_; }
  // The address the reply came from, after redirects: the base of relative entries.
  const std::string& FinalUrl() const { return finalUrl_; }
  const HeaderLines& Headers() const { return headers_; }
  bool CarriedAudio() const { return mode_ == Mode::kAudio; }
  // The error of a kUnreachable outcome.
  int Error() const { return failure_; }

 private:
  enum class Mode { kHeaders, kPeek, kCollect, kAudio, kWindowsMedia };

  bool Reply(const HeaderLines& headers);
  bool Body(const char* data, std::size_t size);
  bool StartAudio();
  bool Audio(const char* data, std::size_t size);
  bool Deliver(const char* audio, std::size_t size);
  void Title(std::string text);
  bool PastReplyDeadline(std::chrono::steady_clock::time_point deadline) const;
  Outcome Ended(int error);
  Outcome Failed(int error);

  std::shared_ptr<Stream> stream_;
  std::string url_;
  std::string finalUrl_;
  ReplayFilter& replay_;
  const bool again_;
  // A creation on a lost address: a failed attempt is tried again rather than failing it.
  const bool retrying_;
  int failure_ = BASS_OK;
  bool titleSeen_ = false;  // of this connection
  HeaderLines headers_;
  Mode mode_ = Mode::kHeaders;
  BodyKind kind_ = BodyKind::kAudio;
  std::string body_;  // the body start while deciding, or a playlist
  std::unique_ptr<IcyReader> icy_;
  StreamWriter writer_;
  CurlRequest* request_ = nullptr;  // while Run runs
};

Transfer::Outcome Transfer::Run() {
  const auto replyDeadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(stream_->options.timeoutMs);
  CurlRequest::Settings settings;
  settings.lines = {"Icy-MetaData: 1"};
  settings.icy = true;
  settings.pollMs = again_ ? 250 : 1000;
  settings.late = [&] { return PastReplyDeadline(replyDeadline); };
  // Once audio flows, a frozen connection of a live stream is replaced like a dropped one.
  settings.endsWhenQuiet = [this] { return mode_ == Mode::kAudio && !stream_->ContentLength(); };
  CurlRequest request(*stream_, url_, std::move(settings));
  request_ = &request;
  const int error =
      request.Run([this](const HeaderLines& headers) { return Reply(headers); },
                  [this](const char* data, std::size_t size) { return Body(data, size); });
  request_ = nullptr;
  finalUrl_ = request.FinalUrl();
  headers_ = request.Headers();
  if (mode_ == Mode::kAudio && !stream_->Dead())
    replay_.ConnectionEnded([this](const char* audio, std::size_t n) { return Deliver(audio, n); });
  return Ended(error);
}

Transfer::Outcome Transfer::Ended(int error) {
  if (stream_->Dead()) return Outcome::kFailed;
  if (mode_ == Mode::kWindowsMedia) return Outcome::kWindowsMedia;
  // Once audio flows, a connection that breaks just ends: the stream reconnects.
  if (error != BASS_OK && mode_ != Mode::kAudio) return Failed(error);
  // A body that ended while still being looked at.
  if (mode_ == Mode::kPeek) {
    kind_ = ClassifyBody(headers_.Value("content-type").value_or(""), body_);
    if (kind_ == BodyKind::kAudio) {
      if (!StartAudio()) return Outcome::kFailed;
      std::string start;
      start.swap(body_);
      Audio(start.data(), start.size());
      return Outcome::kDone;
    }
    mode_ = Mode::kCollect;
  }
  if (mode_ == Mode::kCollect) return Outcome::kPlaylist;
  if (mode_ != Mode::kAudio) return Failed(BASS_ERROR_FILEFORM);
  return Outcome::kDone;
}

Transfer::Outcome Transfer::Failed(int error) {
  if (retrying_) {
    failure_ = error;
    return Outcome::kUnreachable;
  }
  stream_->Fail(error);
  return Outcome::kFailed;
}

// The final reply's headers: a Windows Media server's reply, audio, or a body to look at.
bool Transfer::Reply(const HeaderLines& headers) {
  headers_ = headers;
  // A Windows Media server speaks MMSH: its session starts over with requests of its own.
  if (IsWindowsMediaReply(headers_)) {
    mode_ = Mode::kWindowsMedia;
    return false;
  }
  // HLS is a way of streaming rather than a playlist, so it is recognised either way.
  const bool hls = IsHlsContentType(headers_.Value("content-type").value_or(""));
  mode_ = stream_->options.followPlaylists || hls ? Mode::kPeek : Mode::kHeaders;
  if (mode_ == Mode::kHeaders) return StartAudio();
  return true;
}

// A reconnection, or an attempt of a creation that tries again, is bounded by the time-out
// until its audio starts, as a first connection is by the creation's deadline.
bool Transfer::PastReplyDeadline(std::chrono::steady_clock::time_point deadline) const {
  return (again_ || retrying_) && mode_ != Mode::kAudio &&
         std::chrono::steady_clock::now() > deadline;
}

bool Transfer::StartAudio() {
  const auto metaint = ParseMetaInt(headers_.Value("icy-metaint"));
  // Every connection counts its metadata interval from its own first byte.
  icy_ = std::make_unique<IcyReader>(metaint.value_or(0));
  if (again_) {
    // The first reply's headers stay the stream's; this one only carries its audio on.
    if (LogEnabled()) Log(LogArea::kNet, LogLevel::kInfo, url_ + ": connected again");
    stream_->MarkConnectionBack();
    replay_.Reconnected(std::chrono::steady_clock::now());
    mode_ = Mode::kAudio;
    return true;
  }
  const int kbps = BitrateFromHeaders(headers_);
  writer_.SizeRing(kbps);
  std::optional<std::uint64_t> length;
  if (auto value = headers_.Value("content-length")) {
    std::uint64_t n = 0;
    if (std::from_chars(value->data(), value->data() + value->size(), n).ec == std::errc())
      length = n;
  }
  if (LogEnabled()) {
    Log(LogArea::kNet, LogLevel::kInfo,
        url_ + ": " + headers_.Lines().front().substr(0, 200) + ", content type \"" +
            headers_.Value("content-type").value_or("") + "\", " +
            (metaint ? "metadata every " + std::to_string(*metaint) + " bytes" : "no metadata"));
  }
  stream_->PublishHeaders(headers_.IsIcy(), headers_.Series(),
                          headers_.Value("content-type").value_or(""), length, metaint.has_value());
  mode_ = Mode::kAudio;
  return true;
}

bool Transfer::Body(const char* data, std::size_t size) {
  switch (mode_) {
    case Mode::kHeaders:  // a body after a redirect reply without a following status line
    case Mode::kWindowsMedia:
      return true;
    case Mode::kAudio:
      return Audio(data, size);
    case Mode::kPeek:
      body_.append(data, size);
      if (body_.size() < kClassifyBytes) return true;
      kind_ = ClassifyBody(headers_.Value("content-type").value_or(""), body_);
      if (kind_ == BodyKind::kAudio) {
        std::string start;
        start.swap(body_);
        return StartAudio() && Audio(start.data(), start.size());
      }
      mode_ = Mode::kCollect;
      return true;
    case Mode::kCollect:
      // HLS playlists of a long live window run larger than address lists. The body is
      // looked at only past the smaller limit: rescanning it for every piece a slow server
      // sends would cost the square of its size.
      if (const std::size_t total = body_.size() + size;
          total > kMaxPlaylistBytes &&
          (total > HlsPlaylist::kMaxPlaylistBytes || !LooksLikeHls(body_))) {
        request_->Fail(BASS_ERROR_PLAYLIST);
        return false;
      }
      body_.append(data, size);
      return true;
  }
  return false;
}

bool Transfer::Audio(const char* data, std::size_t size) {
  const auto now = std::chrono::steady_clock::now();
  const ReplayFilter::Sink deliver = [this](const char* audio, std::size_t n) {
    return Deliver(audio, n);
  };
  return icy_->Feed(
      data, size,
      [&](const char* audio, std::size_t n) { return replay_.Feed(audio, n, deliver, now); },
      [this](std::string text) { Title(std::move(text)); });
}

bool Transfer::Deliver(const char* audio, std::size_t size) {
  return writer_.Bytes(audio, size);
}

// A reconnection's first block names the title again; only a different one is news.
void Transfer::Title(std::string text) {
  const bool first = !titleSeen_;
  titleSeen_ = true;
  if (again_ && first && stream_->Tag(BASS_TAG_META) == text) return;
  writer_.Tag(BASS_TAG_META, std::move(text), BASS_SYNC_META);
}

// The connection of a playing live stream ended: connect to the same address again, one
// attempt at a time, so that there is never more than one connection.
void Reconnect(const std::shared_ptr<Stream>& stream, const std::string& url,
               ReplayFilter& replay) {
  Retries retries;
  for (;;) {
    if (stream->WantsAnotherAttempt()) stream->MarkConnectionLost(retries.DroppedAt());
    if (!retries.Next(*stream, url)) break;
    Transfer transfer(stream, url, replay, true);
    transfer.Run();
    if (transfer.CarriedAudio()) retries.Carried();
  }
}

// The plain HTTP/ICY producer once its first connection carried audio: it connects again
// each time the connection ends, for as long as Retries allows.
class IcyReconnects final : public Producer {
 public:
  IcyReconnects(std::shared_ptr<Stream> stream, std::string url, ReplayFilter& replay)
      : stream_(std::move(stream)), url_(std::move(url)), replay_(replay) {}

  Ended Run(StreamWriter&) override {
    Reconnect(stream_, url_, replay_);
    return stream_->Dead() ? Ended::kFailed : Ended::kSourceEnded;
  }

 private:
  std::shared_ptr<Stream> stream_;
  const std::string url_;
  ReplayFilter& replay_;
};

// One connection of the creation; on an address lost a moment ago (options.lostAt), failed
// attempts are made again until one gets through or the lost stream's window closes.
std::unique_ptr<Transfer> Connect(const std::shared_ptr<Stream>& stream, const std::string& url,
                                  ReplayFilter& replay, Transfer::Outcome& outcome) {
  Retries retries(stream->options.lostAt.value_or(Retries::Clock::now()));
  for (;;) {
    auto transfer = std::make_unique<Transfer>(stream, url, replay, false);
    outcome = transfer->Run();
    if (outcome != Transfer::Outcome::kUnreachable) return transfer;
    if (!retries.Next(*stream, url)) {
      stream->Fail(transfer->Error());
      outcome = Transfer::Outcome::kFailed;
      return transfer;
    }
  }
}

// The one place that chooses a producer: the producer that carries the stream on after its
// first reply, or nullptr when that reply failed or was a playlist of addresses. An mms://
// address chooses Windows Media before any reply (RunNetwork).
std::unique_ptr<Producer> ProducerAfter(const std::shared_ptr<Stream>& stream,
                                        const Transfer& first, Transfer::Outcome outcome,
                                        const std::string& url, ReplayFilter& replay) {
  if (outcome == Transfer::Outcome::kWindowsMedia) return MmshProducer(stream, url);
  if (first.CarriedAudio())
    return std::make_unique<IcyReconnects>(stream, first.FinalUrl(), replay);
  if (outcome == Transfer::Outcome::kPlaylist && LooksLikeHls(first.Body()))
    return HlsProducer(stream, first.FinalUrl().empty() ? url : first.FinalUrl(), first.Body(),
                       first.Headers().Series());
  return nullptr;
}

}  // namespace

void RunNetwork(std::shared_ptr<Stream> stream) {
  StreamWriter writer(*stream);
  std::string url = stream->options.url;
  std::set<std::string> visited{url};
  ReplayFilter replay;
  for (int depth = 0;; ++depth) {
    if (IsMmshAddress(url)) {
      MmshProducer(stream, MmshHttpAddress(url))->Run(writer);
      break;
    }
    Transfer::Outcome outcome;
    const auto connected = Connect(stream, url, replay, outcome);
    const Transfer& transfer = *connected;
    if (auto producer = ProducerAfter(stream, transfer, outcome, url, replay)) {
      producer->Run(writer);
      break;
    }
    if (outcome != Transfer::Outcome::kPlaylist) break;
    const std::string& base = transfer.FinalUrl().empty() ? url : transfer.FinalUrl();
    if (!stream->options.followPlaylists) {
      stream->Fail(BASS_ERROR_FILEFORM);
      break;
    }
    auto next = FirstPlaylistEntry(transfer.Body(), base, transfer.BodyIsPlaylist());
    if (!next) {
      stream->Fail(transfer.BodyIsPlaylist() ? BASS_ERROR_PLAYLIST : BASS_ERROR_FILEFORM);
      break;
    }
    if (depth + 1 > kMaxPlaylistDepth || !IsStreamAddress(*next) || !visited.insert(*next).second) {
      stream->Fail(BASS_ERROR_PLAYLIST);
      break;
    }
    if (LogEnabled())
      Log(LogArea::kNet, LogLevel::kInfo, url + ": a playlist, leading to " + *next);
    url = *next;
  }
  writer.End();
}

}  // namespace engine
