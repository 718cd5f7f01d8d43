// Decoded frames into the PCM ring: resampled to the output's rate as stereo 16-bit, in
// bounded pieces, waiting while the ring is full. A frame of another rate, sample format or
// channel layout (a chained stream) rebuilds the resampler.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/real/core/Stream.h"
#include "engine/real/decode/FfmpegOwners.h"

namespace engine {

class FrameConverter {
 public:
  explicit FrameConverter(Stream& stream) : stream_(stream) {}
  ~FrameConverter() { av_channel_layout_uninit(&inLayout_); }
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // False when the stream died meanwhile. A frame the resampler cannot take is lost; the
  // next one tries again.
  bool Write(AVFrame& frame);

 private:
  // Rebuilds the resampler for the frame's input when it changed; false when it cannot.
  bool Follow(AVFrame& frame);
  bool Store(const std::int16_t* samples, int frames);
  // How long the PCM ring takes to have room for `left` frames and a quarter of itself.
  std::chrono::milliseconds RoomWait(std::size_t left) const;

  Stream& stream_;
  Resampler resampler_;
  std::vector<std::int16_t> converted_;
  // The resampler's input.
  int inRate_ = 0;
  int inFormat_ = -1;
  AVChannelLayout inLayout_{};
};

}  // namespace engine
