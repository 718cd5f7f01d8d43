// FFmpeg's view of a stream's byte ring: a custom AVIOContext over the DemuxerInput, and the
// format context that reads it with the engine's whitelists (formats and codecs named, no
// protocol, no nested open) and probing limits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/real/core/Stream.h"
#include "engine/real/decode/DemuxerInput.h"
#include "engine/real/decode/FfmpegOwners.h"

namespace engine {

class StreamInput {
 public:
  // Opens the format at the ring's read position: BASS_OK, or the error (logged) that ends
  // the stream. `format`: FFmpeg's name for it, or nullptr to probe.
  int Open(Stream& stream, const char* format);

  AVFormatContext* Format() const { return format_.get(); }
  // The ring position of a packet's first byte.
  std::uint64_t RingPosition(const AVPacket& packet);

 private:
  // Owned in this order so that the format context, which reads through the rest, goes first.
  std::unique_ptr<DemuxerInput> demuxerInput_;
  IoContext io_;
  FormatContext format_;
  std::uint64_t origin_ = 0;  // the ring position of the demuxer's byte 0
};

// Logs why the stream cannot be decoded; returns `error`.
int Refuse(const Stream& stream, int error, const std::string& why);

}  // namespace engine
