// ADTS, the framing of AAC radio: each frame's header gives the frame's length, which is how
// the demuxer input tells the frames from ID3 tags a station puts between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

inline constexpr std::size_t kAdtsHeaderBytes = 7;

// The length (header included) of the frame `bytes` start with, read as FFmpeg's ADTS reader
// reads it: a 12-bit sync word and a length of at least a header. 0 when no frame starts there
// or fewer than kAdtsHeaderBytes are given.
std::size_t AdtsFrameBytes(std::span<const std::uint8_t> bytes);

// True when `bytes` start an ADTS header proper: the sync word and layer 0, which an MPEG
// audio frame header never has.
bool IsAdtsHeader(std::span<const std::uint8_t> bytes);

}  // namespace engine
