// One GET whose whole body is wanted in memory (an HLS playlist, segment or initialisation
// section), bounded in size and in time, abandoned at once when the stream dies, and ended
// by the quiet rule (CurlRequest.h) when its connection freezes.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/real/core/Stream.h"

namespace engine {

struct WholeBody {
  int error = BASS_OK;  // the engine error code when the GET failed
  bool frozen = false;  // the connection froze: asked again, the body may well come
  std::string url;      // the final address, after redirects
  std::string headers;  // the final reply's header lines as a tag series
  std::string body;
};

// `limit`: the most body bytes accepted; `within`: how long the whole GET may take beyond
// the connection time-out.
WholeBody FetchWhole(Stream& stream, const std::string& url, std::size_t limit,
                     std::chrono::milliseconds within);

}  // namespace engine
