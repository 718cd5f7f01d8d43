// What FFmpeg may do with a station's bytes: only the demuxers and audio decoders of radio
// streams, and no demuxer that opens further files or addresses by itself (FFmpeg's playlist
// and manifest readers would go round curl's scheme rules, proxies and certificate checks).
#pragma once

#include <cstddef>
#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace engine {

// For AVFormatContext::format_whitelist: MPEG audio, ADTS AAC, Ogg, ASF, MP4 (HLS fMP4
// segments and progressive M4A) and MPEG-TS (HLS segments).
inline constexpr const char* kDemuxerWhitelist = "mp3,aac,ogg,asf,mov,mpegts";

// `names`: a demuxer's comma-separated names, as AVInputFormat::name holds them.
bool IsWhitelistedDemuxer(const char* names);
bool IsWhitelistedCodec(AVCodecID id);
// The whitelisted codecs' decoders by name, for the codec_whitelist options.
const std::string& DecoderWhitelist();

// Sample rates and channel counts a radio stream can have; anything else is refused before a
// buffer is sized from it.
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 384000;
inline constexpr int kMaxChannels = 8;
bool IsRadioAudio(int sampleRate, int channels);
// The same for what a stream's headers say, where 0 means the first frame will tell.
bool MayBeRadioAudio(int sampleRate, int channels);

// No single FFmpeg buffer grows past this (av_max_alloc), whatever sizes a stream's headers
// declare: an audio frame, a page or a tag of a radio stream needs far less.
inline constexpr std::size_t kMaxFfmpegAllocation = 8 * 1024 * 1024;

}  // namespace engine
