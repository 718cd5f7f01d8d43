// How much padding a Windows Media server can have us write.
//
// Servers leave a data packet's padding out of its $D chunk, and the session pads the packet
// back to the header's size for the demuxer. Every padding byte is copied into the ring and
// walked by the demuxer, so a server sending short payloads fast would have us write a packet
// size of nothing for every few bytes it sent. The budget ties the padding to what was
// received: a few times the payload bytes so far, plus one packet, which covers the nearly
// empty packet a real broadcast sends now and then (a title's script command).
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class PaddingBudget {
 public:
  // Padding bytes allowed per payload byte received (real packets are mostly full).
  static constexpr std::uint64_t kPaddingPerByte = 4;
  // The smallest packet: its parse information without the optional fields (length-type and
  // property flags, send time, duration) and one payload's stream number.
  static constexpr std::size_t kMinPacketBytes = 9;

  // Counts a payload; true when it may be padded to `packetSize` (too short to be a packet,
  // or past the budget, it is no packet to hand on).
  bool Take(std::size_t payload, std::size_t packetSize) {
    received_ += payload;
    if (payload < kMinPacketBytes) return false;
    const std::uint64_t padding = packetSize > payload ? packetSize - payload : 0;
    if (padded_ + padding > kPaddingPerByte * received_ + packetSize) return false;
    padded_ += padding;
    return true;
  }

 private:
  std::uint64_t received_ = 0;
  std::uint64_t padded_ = 0;
};

}  // namespace engine
