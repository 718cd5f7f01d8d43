/*
 * Checks demuxer names, codec IDs, sample rates and channel counts against fixed allowlists. It
 * also builds the comma-joined list of decoder names once, from every FFmpeg decoder whose codec
 * ID is listed.
 */
#include "engine/real/decode/DecoderWhitelist.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avstring.h>
}

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

// MPEG audio, AAC in its forms, Vorbis, Opus and FLAC (in Ogg), Windows Media Audio.
constexpr AVCodecID kCodecs[] = {
    AV_CODEC_ID_MP1,      AV_CODEC_ID_MP2,    AV_CODEC_ID_MP3,    AV_CODEC_ID_AAC,
    AV_CODEC_ID_AAC_LATM, AV_CODEC_ID_VORBIS, AV_CODEC_ID_OPUS,   AV_CODEC_ID_FLAC,
    AV_CODEC_ID_WMAV1,    AV_CODEC_ID_WMAV2,  AV_CODEC_ID_WMAPRO,
};

// Walks FFmpeg's full codec registry once for each listed ID. It runs only once, through the
// static in DecoderWhitelist.
std::string DecoderNames() {
  std::string names;
  for (const AVCodecID id : kCodecs) {
    // Every decoder FFmpeg has for the codec, since avcodec_find_decoder may pick any.
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state)) {
      // Encoders share the codec IDs, so only decoders are kept.
      if (codec->id != id || !av_codec_is_decoder(codec)) continue;
      if (!names.empty()) names += ',';
      names += codec->name;
    }
  }
  return names;
}

bool IsRadioRate(int sampleRate) {
  return sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;
}

bool IsRadioChannelCount(int channels) {
  return channels >= 1 && channels <= kMaxChannels;
}

}  // namespace

bool IsWhitelistedDemuxer(const char* names) {
  // av_match_list counts a match when any of the demuxer's names is in the list, so "mov,mp4,m4a"
  // passes through "mov". A null name list is refused.
  return names && av_match_list(names, kDemuxerWhitelist, ',') > 0;
}

bool IsWhitelistedCodec(AVCodecID id) {
  return std::find(std::begin(kCodecs), std::end(kCodecs), id) != std::end(kCodecs);
}

const std::string& DecoderWhitelist() {
  // A function-local static is initialised once, even when several threads make the first call, as
  // C++ guarantees.
  static const std::string names = DecoderNames();
  return names;
}

bool IsRadioAudio(int sampleRate, int channels) {
  return IsRadioRate(sampleRate) && IsRadioChannelCount(channels);
}

bool MayBeRadioAudio(int sampleRate, int channels) {
  // A 0 passes as not yet known, so (0, 2) and (44100, 0) pass, while (0, 9) fails on the channel
  // count.
  return (sampleRate == 0 || IsRadioRate(sampleRate)) &&
         (channels == 0 || IsRadioChannelCount(channels));
}

}  // namespace engine
