// The stream's tags from what FFmpeg read: Ogg comments (tag 2, and tag 5 in Shoutcast form
// when the server sends no metadata), ASF header tags (tag 8), titles in ID3 timed metadata
// (tag 5) and the titles marked in the ring, which take effect at their packet.
#pragma once

#include <cstdint>

#include "engine/real/core/Stream.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace engine {

// The tags of the format's headers for the audio stream `index`. `changed`: a new logical
// stream or new header tags mid-stream, which fire their syncs.
void PublishHeaderTags(Stream& stream, const AVFormatContext& format, int index, bool changed);

// An ID3 tag carried beside the audio (HLS timed metadata): a new title becomes tag 5.
void PublishTimedMetadata(Stream& stream, const AVPacket& packet);

// Titles marked in the ring up to the packet decoded at `ringPosition`, which is the playing
// position give or take the PCM ring.
void PublishMarkedTitles(Stream& stream, std::uint64_t ringPosition);

}  // namespace engine
