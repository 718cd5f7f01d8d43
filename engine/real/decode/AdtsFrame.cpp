/*
 * Finds ADTS frames and their lengths from the 7-byte header.
 */
#include "engine/real/decode/AdtsFrame.h"

namespace engine {

std::size_t AdtsFrameBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kAdtsHeaderBytes || bytes[0] != 0xFF || (bytes[1] & 0xF0) != 0xF0) return 0;
  // The length is 13 bits: 2 from byte 3, 8 from byte 4, and the top 3 of byte 5.
  const std::size_t length =
      static_cast<std::size_t>(bytes[3] & 0x03) << 11 | bytes[4] << 3 | bytes[5] >> 5;
  return length >= kAdtsHeaderBytes ? length : 0;
}

bool IsAdtsHeader(std::span<const std::uint8_t> bytes) {
  // The mask 0xF6 also requires both layer bits to be zero.
  return AdtsFrameBytes(bytes) > 0 && (bytes[1] & 0xF6) == 0xF0;
}

}  // namespace engine
