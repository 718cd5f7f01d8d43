// The plain HTTP/ICY producer. Its first connection is the chooser's request (Network.cpp),
// whose audio it carries from the reply's first body byte on; once that connection ends it
// connects again to the same address each time, one attempt at a time so that there is never
// more than one connection, for as long as Retries allows. The replay filter joins the
// connections. Network thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/real/core/Stream.h"
#include "engine/real/net/AddressRequest.h"
#include "engine/real/net/Producer.h"
#include "engine/real/net/StreamWriter.h"
#include "engine/real/net/icy/IcyConnection.h"
#include "engine/real/net/icy/ReplayFilter.h"

namespace engine {

class IcySource final : public Producer {
 public:
  // `writer`: the one Run is given later; the first connection writes before Run.
  IcySource(std::shared_ptr<Stream> stream, StreamWriter& writer)
      : stream_(std::move(stream)), first_(writer, replay_, false) {}

  // Carries the first connection's audio.
  AddressRequest::Audio& FirstConnection() { return first_; }
  // Where Run connects again: the first reply's address after redirects.
  void SetAddress(std::string url) { url_ = std::move(url); }
  // Returns when the attempts have run out, the stream no longer wants them, or it died.
  Ended Run(StreamWriter& writer) override;

 private:
  std::shared_ptr<Stream> stream_;
  std::string url_;
  ReplayFilter replay_;  // before first_, which holds it
  IcyConnection first_;
};

}  // namespace engine
