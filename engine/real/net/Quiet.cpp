#include "engine/real/net/Quiet.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

using std::chrono::milliseconds;

// Half of what is buffered: the other half covers the reconnection (a 0.25 s pause, then
// 0.2-0.35 s until a server sends) with room to spare. With the player's buffers (2 s of
// bytes, 0.5 s of sound) that is 1.25 s.
constexpr int kShareDivisor = 2;
// Servers pace in bursts a fraction of a second apart, and a lossy link's retransmissions
// seldom hold a byte back for a second: below this a healthy connection would be replaced.
constexpr milliseconds kFloor{1000};
// Quiet for this long, a connection is frozen however much is buffered; replacing it costs
// one request.
constexpr milliseconds kCeiling{10000};

}  // namespace

milliseconds BufferedAhead(const Stream& stream) {
  const std::uint64_t capacity = stream.ring.Capacity();
  const std::uint64_t fill = std::min<std::uint64_t>(stream.ring.Fill(), capacity);
  const std::uint64_t ringMs = capacity > 0 ? fill * stream.options.netBufferMs / capacity : 0;
  const std::uint64_t rate = std::max<DWORD>(stream.options.outputRate, 1);
  const std::uint64_t pcmMs = stream.pcm.Frames() * std::uint64_t{1000} / rate;
  return milliseconds(static_cast<milliseconds::rep>(ringMs + pcmMs));
}

milliseconds QuietLimitFor(milliseconds ahead) {
  return std::clamp(ahead / kShareDivisor, kFloor, kCeiling);
}

}  // namespace engine
