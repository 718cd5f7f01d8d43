// Ceilings on a codec's own setup (its extradata), checked before the decoder is opened:
// FFmpeg builds what the setup declares, each table under its allocation cap, with no
// ceiling on their sum.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace engine {

// Which ceiling the stream's setup is over, as a log line's text; empty when it is under all.
std::string SetupOverLimit(const AVCodecParameters& parameters);

}  // namespace engine
