// How long a connection of a playing stream may bring no byte before it is taken for frozen.
//
// A live server sends all the time, so a connection that goes quiet (a Wi-Fi switch, a NAT
// that forgot the flow, a laptop waking up: the socket stays open, nothing arrives) is known
// long before the buffer runs dry. Replaced then, by the producer's own reconnection, the
// listener hears nothing of it. CurlRequest applies the limit to every request that asks.
#pragma once

#include <chrono>

#include "engine/real/core/Stream.h"

namespace engine {

// How long what the stream holds ahead of the listener lasts: the byte ring at the rate it
// was sized for (its capacity is the network buffer's worth of the stream's bit rate, see
// Stream::RingBytesFor), plus the decoded PCM ring.
std::chrono::milliseconds BufferedAhead(const Stream& stream);

// The longest quiet allowed while `ahead` is buffered.
std::chrono::milliseconds QuietLimitFor(std::chrono::milliseconds ahead);

inline std::chrono::milliseconds QuietLimit(const Stream& stream) {
  return QuietLimitFor(BufferedAhead(stream));
}

}  // namespace engine
