#include "engine/real/core/ThreadGuard.h"

#include <string>

namespace engine {

void EndStreamOnFailure(Stream& stream, LogArea area, int error, const char* why) noexcept {
  stream.Fail(error);
  // The ring's readers and writers see an aborted ring and end: the network thread stops
  // fetching, the decoder stops and what was decoded plays out.
  stream.ring.Abort();
  try {
    if (LogEnabled())
      Log(area, LogLevel::kWarning, stream.options.url + ": the stream ends on a failure: " + why);
  } catch (...) {  // with memory exhausted even the log line may fail; the stream still ends
  }
}

}  // namespace engine
