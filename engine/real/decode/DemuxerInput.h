// What FFmpeg's demuxer reads of a station: the station's bytes, with the parts whose parsing
// costs more than their size bounded first. An Ogg stream is handed over in whole pages, each
// with its comments bounded (OggComments.h); anything else passes as it comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/real/decode/OggComments.h"

namespace engine {

class DemuxerInput {
 public:
  // Fills up to `size` bytes: how many (> 0), or a code (<= 0) that ends the input.
  using Source = std::function<int(std::uint8_t* out, int size)>;

  explicit DemuxerInput(Source source) : source_(std::move(source)) {}

  // As the source: bytes (> 0), or the code the source ended with.
  int Read(std::uint8_t* out, int size);

 private:
  enum class Mode : std::uint8_t { kStart, kOgg, kPass };

  std::size_t Buffered() const { return buffer_.size() - begin_; }
  // Reads until `wanted` bytes are buffered; false when the source ended first.
  bool Fill(std::size_t wanted);
  // Decides how many buffered bytes may go to the demuxer next (sets ready_).
  void NextOggPart();

  Source source_;
  Mode mode_ = Mode::kStart;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;  // the first byte not handed over
  std::size_t ready_ = 0;  // bytes from begin_ that may be handed over
  int end_ = 1;            // the source's closing code once it has ended
  OggComments comments_;
};

}  // namespace engine
