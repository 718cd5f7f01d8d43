// One request of a stream's address, and what its reply turns out to be from its headers and
// first body bytes: a Windows Media server, a body to read as a playlist (HLS included), or
// audio, which the request hands to its carrier from the first body byte on. The chooser
// (Network.cpp) makes the first one; the plain HTTP/ICY producer makes its reconnections with
// it, so that a reconnection's reply counts as audio by the same rule. Network thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/real/core/Stream.h"
#include "engine/real/net/CurlRequest.h"
#include "engine/real/net/HeaderLines.h"
#include "engine/real/net/PlaylistAtUrl.h"

namespace engine {

class AddressRequest {
 public:
  // kUnreachable: failed, but the stream's creation is to try again (options.lostAt).
  enum class Outcome { kAudio, kPlaylist, kWindowsMedia, kFailed, kUnreachable };

  // Takes a reply's audio on once the reply is known to carry it.
  class Audio {
   public:
    virtual ~Audio() = default;
    // `url` asked for, and its reply's headers; body bytes follow.
    virtual void Start(const std::string& url, const HeaderLines& headers) = 0;
    // False ends the transfer.
    virtual bool Body(const char* data, std::size_t size) = 0;
    // The transfer ended after Start, and the stream lives.
    virtual void Ended() = 0;
  };

  // `again`: a reconnection of a stream that already plays; only its audio counts.
  AddressRequest(std::shared_ptr<Stream> stream, std::string url, Audio& audio, bool again);

  Outcome Run();
  // The body of a kPlaylist outcome.
  const std::string& Body() const { return body_; }
  bool BodyIsPlaylist() const { return kind_ == BodyKind::kPlaylist; }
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
  bool Peek(const char* data, std::size_t size);
  bool Collect(const char* data, std::size_t size);
  void StartAudio();
  bool PastReplyDeadline(std::chrono::steady_clock::time_point deadline) const;
  Outcome Ended(int error);
  Outcome Failed(int error);

  std::shared_ptr<Stream> stream_;
  const std::string url_;
  std::string finalUrl_;
  Audio& audio_;
  const bool again_;
  // A creation on a lost address: a failed attempt is tried again rather than failing it.
  const bool retrying_;
  int failure_ = BASS_OK;
  HeaderLines headers_;
  Mode mode_ = Mode::kHeaders;
  BodyKind kind_ = BodyKind::kAudio;
  std::string body_;                // the body's start while deciding, or a playlist
  bool looksLikeHls_ = false;       // known once: more bytes do not change it
  CurlRequest* request_ = nullptr;  // while Run runs
};

}  // namespace engine
