#include "engine/real/net/Network.h"

#include <set>

#include "engine/Log.h"
#include "engine/real/net/AddressRequest.h"
#include "engine/real/net/PlaylistAtUrl.h"
#include "engine/real/net/Producer.h"
#include "engine/real/net/Retries.h"
#include "engine/real/net/hls/HlsPlaylist.h"
#include "engine/real/net/hls/HlsSource.h"
#include "engine/real/net/icy/IcySource.h"
#include "engine/real/net/mmsh/Mmsh.h"
#include "engine/real/tags/AsciiText.h"

namespace engine {

bool IsStreamAddress(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
         IsMmshAddress(url);
}

namespace {

constexpr int kMaxPlaylistDepth = 3;

// The first request of an address; on an address lost a moment ago (options.lostAt), failed
// attempts are made again until one gets through or the lost stream's window closes.
std::unique_ptr<AddressRequest> Connect(const std::shared_ptr<Stream>& stream,
                                        const std::string& url, AddressRequest::Audio& audio,
                                        AddressRequest::Outcome& outcome) {
  Retries retries(stream->options.lostAt.value_or(Retries::Clock::now()));
  for (;;) {
    auto request = std::make_unique<AddressRequest>(stream, url, audio, false);
    outcome = request->Run();
    if (outcome != AddressRequest::Outcome::kUnreachable) return request;
    if (!retries.Next(*stream, url)) {
      stream->Fail(request->Error());
      outcome = AddressRequest::Outcome::kFailed;
      return request;
    }
  }
}

// The one place that chooses a producer: the producer that carries the stream on after its
// first reply, or nullptr when that reply failed or was a playlist of addresses. `icy` has
// carried the first reply's audio if there was any, and goes on with it. An mms:// address
// chooses Windows Media before any reply (RunNetwork).
std::unique_ptr<Producer> ProducerAfter(const std::shared_ptr<Stream>& stream,
                                        const AddressRequest& first,
                                        AddressRequest::Outcome outcome, const std::string& url,
                                        std::unique_ptr<IcySource>& icy) {
  if (outcome == AddressRequest::Outcome::kWindowsMedia) return MmshProducer(stream, url);
  if (first.CarriedAudio()) {
    icy->SetAddress(first.FinalUrl());
    return std::move(icy);
  }
  if (outcome == AddressRequest::Outcome::kPlaylist && LooksLikeHls(first.Body()))
    return HlsProducer(stream, first.FinalUrl().empty() ? url : first.FinalUrl(), first.Body(),
                       first.Headers().Series());
  return nullptr;
}

// The producer's end, for the log; a freed stream's end is no news.
void LogEnd(const Stream& stream, const std::string& url, Producer::Ended ended) {
  if (stream.Dead() || !LogEnabled()) return;
  Log(LogArea::kNet, ended == Producer::Ended::kFailed ? LogLevel::kWarning : LogLevel::kInfo,
      url + (ended == Producer::Ended::kFailed ? ": the stream failed" : ": the stream ended"));
}

}  // namespace

void RunNetwork(std::shared_ptr<Stream> stream) {
  StreamWriter writer(*stream);
  std::string url = stream->options.url;
  std::set<std::string> visited{url};
  for (int depth = 0;; ++depth) {
    if (IsMmshAddress(url)) {
      LogEnd(*stream, url, MmshProducer(stream, MmshHttpAddress(url))->Run(writer));
      break;
    }
    auto icy = std::make_unique<IcySource>(stream, writer);
    AddressRequest::Outcome outcome;
    const auto first = Connect(stream, url, icy->FirstConnection(), outcome);
    if (auto producer = ProducerAfter(stream, *first, outcome, url, icy)) {
      LogEnd(*stream, url, producer->Run(writer));
      break;
    }
    if (outcome != AddressRequest::Outcome::kPlaylist) break;
    const std::string& base = first->FinalUrl().empty() ? url : first->FinalUrl();
    if (!stream->options.followPlaylists) {
      stream->Fail(BASS_ERROR_FILEFORM);
      break;
    }
    auto next = FirstPlaylistEntry(first->Body(), base, first->BodyIsPlaylist());
    if (!next) {
      stream->Fail(first->BodyIsPlaylist() ? BASS_ERROR_PLAYLIST : BASS_ERROR_FILEFORM);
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
