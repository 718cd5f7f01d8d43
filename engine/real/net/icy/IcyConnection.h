// One connection's audio of the plain HTTP/ICY producer: the metadata blocks taken out become
// titles, and after a reconnection the replay filter drops what the server sends again. The
// first connection's headers become the stream's and size its ring; a reconnection only
// carries the audio on. Network thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/real/net/AddressRequest.h"
#include "engine/real/net/HeaderLines.h"
#include "engine/real/net/StreamWriter.h"
#include "engine/real/net/icy/IcyReader.h"
#include "engine/real/net/icy/ReplayFilter.h"

namespace engine {

class IcyConnection final : public AddressRequest::Audio {
 public:
  // `again`: a reconnection of a stream that already plays.
  IcyConnection(StreamWriter& writer, ReplayFilter& replay, bool again)
      : writer_(writer), replay_(replay), again_(again) {}

  void Start(const std::string& url, const HeaderLines& headers) override;
  bool Body(const char* data, std::size_t size) override;
  void Ended() override;

 private:
  void Publish(const std::string& url, const HeaderLines& headers);
  bool Deliver(const char* audio, std::size_t size) { return writer_.Bytes(audio, size); }
  void Title(std::string text);

  StreamWriter& writer_;
  ReplayFilter& replay_;
  const bool again_;
  bool titleSeen_ = false;
  std::unique_ptr<IcyReader> icy_;  // from Start on
};

}  // namespace engine
