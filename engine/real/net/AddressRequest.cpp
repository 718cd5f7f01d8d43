#include "engine/real/net/AddressRequest.h"

#include "engine/real/net/hls/HlsPlaylist.h"
#include "engine/real/net/mmsh/Mmsh.h"

namespace engine {
namespace {

constexpr std::size_t kClassifyBytes = 16;

}  // namespace

AddressRequest::AddressRequest(std::shared_ptr<Stream> stream, std::string url, Audio& audio,
                               bool again)
    : stream_(std::move(stream)),
      url_(std::move(url)),
      audio_(audio),
      again_(again),
      retrying_(!again && stream_->options.lostAt.has_value()) {}

AddressRequest::Outcome AddressRequest::Run() {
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
  const Outcome outcome = Ended(error);
  if (mode_ == Mode::kAudio && !stream_->Dead()) audio_.Ended();
  return outcome;
}

AddressRequest::Outcome AddressRequest::Ended(int error) {
  if (stream_->Dead()) return Outcome::kFailed;
  if (mode_ == Mode::kWindowsMedia) return Outcome::kWindowsMedia;
  // Once audio flows, a connection that breaks just ends: the stream reconnects.
  if (error != BASS_OK && mode_ != Mode::kAudio) return Failed(error);
  // A body that ended while still being looked at.
  if (mode_ == Mode::kPeek) {
    kind_ = ClassifyBody(headers_.Value("content-type").value_or(""), body_);
    if (kind_ == BodyKind::kAudio) {
      std::string start;
      start.swap(body_);
      StartAudio();
      audio_.Body(start.data(), start.size());
      return Outcome::kAudio;
    }
    mode_ = Mode::kCollect;
  }
  if (mode_ == Mode::kCollect) return Outcome::kPlaylist;
  if (mode_ != Mode::kAudio) return Failed(BASS_ERROR_FILEFORM);
  return Outcome::kAudio;
}

AddressRequest::Outcome AddressRequest::Failed(int error) {
  if (retrying_) {
    failure_ = error;
    return Outcome::kUnreachable;
  }
  stream_->Fail(error);
  return Outcome::kFailed;
}

// The final reply's headers: a Windows Media server's reply, audio, or a body to look at.
bool AddressRequest::Reply(const HeaderLines& headers) {
  headers_ = headers;
  // A Windows Media server speaks MMSH: its session starts over with requests of its own.
  if (IsWindowsMediaReply(headers_)) {
    mode_ = Mode::kWindowsMedia;
    return false;
  }
  // HLS is a way of streaming rather than a playlist, so it is recognised either way.
  const bool hls = IsHlsContentType(headers_.Value("content-type").value_or(""));
  mode_ = stream_->options.followPlaylists || hls ? Mode::kPeek : Mode::kHeaders;
  if (mode_ == Mode::kHeaders) StartAudio();
  return true;
}

// A reconnection, or an attempt of a creation that tries again, is bounded by the time-out
// until its audio starts, as a first connection is by the creation's deadline.
bool AddressRequest::PastReplyDeadline(std::chrono::steady_clock::time_point deadline) const {
  return (again_ || retrying_) && mode_ != Mode::kAudio &&
         std::chrono::steady_clock::now() > deadline;
}

void AddressRequest::StartAudio() {
  mode_ = Mode::kAudio;
  audio_.Start(url_, headers_);
}

bool AddressRequest::Body(const char* data, std::size_t size) {
  switch (mode_) {
    case Mode::kHeaders:  // a body after a redirect reply without a following status line
    case Mode::kWindowsMedia:
      return true;
    case Mode::kAudio:
      return audio_.Body(data, size);
    case Mode::kPeek:
      return Peek(data, size);
    case Mode::kCollect:
      return Collect(data, size);
  }
  return false;
}

bool AddressRequest::Peek(const char* data, std::size_t size) {
  body_.append(data, size);
  if (body_.size() < kClassifyBytes) return true;
  kind_ = ClassifyBody(headers_.Value("content-type").value_or(""), body_);
  if (kind_ != BodyKind::kAudio) {
    mode_ = Mode::kCollect;
    return true;
  }
  std::string start;
  start.swap(body_);
  StartAudio();
  return audio_.Body(start.data(), start.size());
}

// HLS playlists of a long live window run larger than address lists. The body is looked at
// once, past the smaller limit: rescanning it for every piece a slow server sends would cost
// the square of its size.
bool AddressRequest::Collect(const char* data, std::size_t size) {
  const std::size_t total = body_.size() + size;
  if (total > kMaxPlaylistBytes && !looksLikeHls_) looksLikeHls_ = LooksLikeHls(body_);
  if (total > kMaxPlaylistBytes && (total > HlsPlaylist::kMaxPlaylistBytes || !looksLikeHls_)) {
    request_->Fail(BASS_ERROR_PLAYLIST);
    return false;
  }
  body_.append(data, size);
  return true;
}

}  // namespace engine
