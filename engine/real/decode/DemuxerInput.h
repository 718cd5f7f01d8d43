// What FFmpeg's demuxer reads of a station: the station's bytes, with the parts whose parsing
// costs more than their size bounded first. FFmpeg files each ID3 frame and each Ogg comment in
// a dictionary whose every insertion searches it, so their cost grows with the square of their
// count. ID3 tags at the start pass up to a small budget and are skipped beyond it; an ADTS
// stream is followed frame by frame and the tags between its frames are skipped (FFmpeg would
// add them to the stream's metadata for good); an Ogg stream is handed over in whole pages,
// each with its comments bounded (OggComments.h); anything else passes as it comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/real/decode/OggComments.h"

namespace engine {

class DemuxerInput {
 public:
  // Fills up to `size` bytes: how many (> 0), or a code (<= 0) that ends the input.
  using Source = std::function<int(std::uint8_t* out, int size)>;

  // ID3 tags at the start reach the demuxer up to this many bytes in all: a station's tag
  // takes a few hundred bytes; nothing the player shows comes from a larger one.
  static constexpr std::size_t kMaxHeadTagBytes = 16 * 1024;

  explicit DemuxerInput(Source source) : source_(std::move(source)) {}

  // As the source: bytes (> 0), or the code the source ended with. A tag larger than any ID3
  // reader of the engine accepts (kMaxId3Bytes) ends the input as damage.
  int Read(std::uint8_t* out, int size);

  // The source's position of the byte handed over at `handed`: skipped bytes count as read.
  // Asked in order, as the demuxer's packets come; an earlier position than one asked before
  // may come out late by the tags between the two.
  std::uint64_t SourcePosition(std::uint64_t handed);

 private:
  enum class Mode : std::uint8_t { kStart, kOgg, kAdts, kPass };
  // Bytes left out from `handedAt` on: `total` since the start.
  struct Skipped {
    std::uint64_t handedAt;
    std::uint64_t total;
  };

  std::size_t Buffered() const { return buffer_.size() - begin_; }
  std::string_view View() const;
  // Reads until `wanted` bytes are buffered; false when the source ended first.
  bool Fill(std::size_t wanted);
  // Each decides what comes next (ready_ bytes, bytes to skip, or the mode); false when the
  // input has ended.
  bool NextStartPart();
  bool NextAdtsPart();
  void NextOggPart();
  // Whether an ADTS frame followed by another starts near the start.
  bool StartsAdts();
  // Leaves the ID3 tag of `size` bytes here out, or ends the input when it is no station's.
  void SkipTag(std::size_t size);

  Source source_;
  Mode mode_ = Mode::kStart;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;  // the first byte not handed over
  std::size_t ready_ = 0;  // bytes from begin_ that may be handed over
  int end_ = 1;            // the source's closing code once it has ended
  OggComments comments_;
  std::size_t headBudget_ = kMaxHeadTagBytes;
  std::uint64_t handed_ = 0;    // bytes handed over
  std::uint64_t skipLeft_ = 0;  // bytes still to leave out
  std::uint64_t skipped_ = 0;   // bytes left out in all
  std::uint64_t settled_ = 0;   // bytes left out before every position still to be asked
  std::deque<Skipped> skips_;   // skips at or past the last position asked
};

}  // namespace engine
