/*
 * Tests the input layer between a radio stream and the demuxer. It removes ID3 tags at the start
 * of a stream up to a byte budget, and between ADTS frames. Other bytes pass through unchanged,
 * and it can map positions in what it read back to positions in the source. Synthetic tags and
 * ADTS frames are fed through a callback in pieces of a chosen size. ReadAll then drains the input
 * and records how it ended.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <string>
#include <vector>

#include "engine/real/decode/DemuxerInput.h"
#include "engine/real/tags/Id3Tag.h"

namespace engine {
namespace {

// An ID3v2.3 tag of `bytes` bytes in all: TXXX frames of 20 bytes, then padding.
std::string Tag(std::size_t bytes) {
  // TXXX frames are appended while another 20 bytes fit in the body. Zeros then pad the body to
  // bytes - 10, so with the 10-byte header the tag totals exactly `bytes`; this requires bytes >=
  // 10.
  std::string body;
  for (int n = 0; body.size() + 20 <= bytes - 10; ++n) {
    char description[8];
    std::snprintf(description, sizeof description, "d%05d", n % 100000);
    body += std::string("TXXX\0\0\0\x0a\0\0\0", 10) + description + std::string("\0x\0", 3);
  }
  body.resize(bytes - 10, '\0');
  const std::size_t n = body.size();
  // The size is stored as four 7-bit syncsafe bytes. For example, a body of 290 bytes is written
  // as 0, 0, 2, 34, because 2 * 128 + 34 = 290.
  return std::string("ID3\x03\0\0", 6) +
         std::string{static_cast<char>(n >> 21 & 0x7F), static_cast<char>(n >> 14 & 0x7F),
                     static_cast<char>(n >> 7 & 0x7F), static_cast<char>(n & 0x7F)} +
         body;
}

// An ADTS frame (AAC-LC, 44.1 kHz stereo) of `bytes` bytes in all.
std::string Frame(std::size_t bytes) {
  // The 13-bit frame length is split over bytes 3 to 5. For 237 bytes, byte 3 is 0x80, byte 4 is
  // 237 >> 3 = 29, and byte 5 is (237 & 7) << 5 | 0x1F = 0xBF. bytes must be at least 7.
  std::string frame = {'\xFF',
                       '\xF1',
                       '\x50',
                       static_cast<char>(0x80 | (bytes >> 11 & 3)),
                       static_cast<char>(bytes >> 3 & 0xFF),
                       static_cast<char>((bytes & 7) << 5 | 0x1F),
                       '\xFC'};
  return frame + std::string(bytes - 7, '\x21');
}

std::string Frames(int count) {
  std::string out;
  // Frame lengths 200, 237, 274 and so on differ, so an input that loses its place in the frames
  // would show in the result.
  for (int i = 0; i < count; ++i) out += Frame(200 + 37 * i);
  return out;
}

// What the demuxer reads of `source`, given in pieces of `piece` bytes, and how it ended.
struct Reading {
  std::string bytes;
  int end = 0;
};

Reading ReadAll(DemuxerInput& input) {
  Reading reading;
  std::uint8_t out[4096];
  // The value that ends this loop is dropped, so one more Read records the ending. The tests then
  // expect that code to come again.
  for (int n; (n = input.Read(out, sizeof out)) > 0;)
    reading.bytes.append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
  reading.end = input.Read(out, sizeof out);
  return reading;
}

DemuxerInput InputOf(const std::string& source, std::size_t piece) {
  // The callback owns a copy of the source and its own position. It hands out at most `piece`
  // bytes per call, and once everything is handed out it returns AVERROR_EOF.
  return DemuxerInput([source, piece, at = std::size_t{0}](std::uint8_t* out, int size) mutable {
    const std::size_t n = std::min({source.size() - at, piece, static_cast<std::size_t>(size)});
    if (n == 0) return AVERROR_EOF;
    std::copy_n(source.data() + at, n, out);
    at += n;
    return static_cast<int>(n);
  });
}

TEST(DemuxerInput, BoundsId3TagsAtTheStartAndBetweenAdtsFrames) {
  const std::size_t budget = DemuxerInput::kMaxHeadTagBytes;
  // large alone exceeds the head budget. Each half fits, but two of them together do not, so only
  // the first is kept.
  const std::string small = Tag(300), large = Tag(budget + 10), half = Tag(budget / 2 + 10);
  const std::string mpeg = "\xFF\xFB\x90\x64" + std::string(3000, '\x55');
  // A transport stream of one 188-byte packet, starting with the 0x47 sync byte, followed by a tag
  // and ADTS frames; all of it must arrive unchanged.
  const std::string transport = '\x47' + std::string(187, '\x10') + Tag(300) + Frames(3);
  struct Case {
    const char* what;
    std::string source;
    std::string read;
    int end = AVERROR_EOF;
  } cases[] = {
      {"a station's tag passes", small + mpeg, small + mpeg},
      {"a tag over the budget is left out", large + mpeg, mpeg},
      {"tags share the budget", half + half + mpeg, half + mpeg},
      {"tags between ADTS frames are left out", small + Frames(3) + small + Frames(2) + large,
       small + Frames(3) + Frames(2)},
      {"a station starting mid-frame", Frame(300).substr(100) + Frames(2) + small + Frames(1),
       Frame(300).substr(100) + Frames(2) + Frames(1)},
      // The demuxer finds its step again at the next sync word, and so does the input.
      {"out of step", Frames(2) + "junk" + small + Frames(1), Frames(2) + "junk" + Frames(1)},
      {"MPEG audio passes", mpeg + small + mpeg, mpeg + small + mpeg},
      {"a transport stream passes", transport, transport},
      {"a tag no station sends ends the input", Frames(2) + Tag(kMaxId3Bytes + 10) + Frames(1),
       Frames(2), AVERROR_INVALIDDATA},
  };
  for (const auto& c : cases) {
    // Each case runs in 5-byte pieces, which split headers across calls, and again in one piece.
    // The result must not depend on how the source arrives.
    for (const std::size_t piece : {std::size_t{5}, std::size_t{100000}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      auto input = InputOf(c.source, piece);
      const auto reading = ReadAll(input);
      EXPECT_TRUE(reading.bytes == c.read)
          << reading.bytes.size() << " bytes read, " << c.read.size() << " expected";
      EXPECT_EQ(reading.end, c.end);
    }
  }
}

// Titles are marked at positions in the source: a packet's position in what the demuxer read
// maps back past the tags left out before it.
TEST(DemuxerInput, PositionsCountTheBytesLeftOut) {
  const std::string tag = Tag(DemuxerInput::kMaxHeadTagBytes + 10), between = Tag(500);
  const std::string first = Frame(300), second = Frame(400);
  // The head tag is over budget and dropped, and each `between` tag is dropped, giving three gaps
  // after the head.
  auto input = InputOf(tag + first + between + second + between + between + first, 1000);
  ReadAll(input);
  const std::size_t head = tag.size();
  EXPECT_EQ(input.SourcePosition(0), head);
  // The start of the second frame in what was read lies past the first dropped tag in the source.
  EXPECT_EQ(input.SourcePosition(first.size()), head + first.size() + between.size());
  EXPECT_EQ(input.SourcePosition(first.size() + 10), head + first.size() + between.size() + 10);
  // The end of the second frame in the read bytes is followed by two more dropped tags, so the
  // source position adds three `between` sizes in all.
  EXPECT_EQ(input.SourcePosition(first.size() + second.size()),
            head + first.size() + second.size() + 3 * between.size());
}

}  // namespace
}  // namespace engine
