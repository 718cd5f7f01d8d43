#include "engine/real/decode/CodecSetup.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "engine/real/decode/VorbisSetup.h"

namespace engine {

namespace {

// What real encoders write, with a wide margin: Vorbis headers of 4-11 KB (libvorbis, 1 to 8
// channels), 19-29 bytes of Opus head, 34 of FLAC stream info, 2-5 of AAC configuration and
// 10 of Windows Media Audio's.
constexpr std::size_t kMaxVorbisExtradata = 64 * 1024;
constexpr std::size_t kMaxOtherExtradata = 4 * 1024;

std::string KiB(std::size_t bytes) {
  return std::to_string(bytes / 1024) + " KiB";
}

}  // namespace

std::string SetupOverLimit(const AVCodecParameters& parameters) {
  const auto size = static_cast<std::size_t>(std::max(parameters.extradata_size, 0));
  const bool vorbis = parameters.codec_id == AV_CODEC_ID_VORBIS;
  const std::size_t ceiling = vorbis ? kMaxVorbisExtradata : kMaxOtherExtradata;
  if (size > ceiling)
    return "codec setup of " + std::to_string(size) + " bytes, over the limit of " + KiB(ceiling);
  if (!vorbis || !parameters.extradata) return {};
  const std::string_view extradata(reinterpret_cast<const char*>(parameters.extradata), size);
  const auto built = VorbisSetupBytes(extradata);
  if (built && *built > kMaxVorbisSetupBytes)
    return "Vorbis codebooks over the limit of " + KiB(kMaxVorbisSetupBytes) + " built";
  return {};
}

}  // namespace engine
