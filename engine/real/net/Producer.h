// One way of streaming (a folder under net/ each: icy/, mmsh/, hls/). A producer fills its
// stream through the StreamWriter until its source ends, it fails or the stream dies, and
// says which; it makes its own requests through CurlRequest and keeps its own reconnection
// rules. RunNetwork (Network.cpp) chooses the producer from the address or the first reply,
// logs how it ended and ends the ring after it. Network thread only.
#pragma once

#include "engine/real/net/StreamWriter.h"

namespace engine {

class Producer {
 public:
  enum class Ended { kSourceEnded, kFailed };

  virtual ~Producer() = default;
  virtual Ended Run(StreamWriter& writer) = 0;
};

}  // namespace engine
