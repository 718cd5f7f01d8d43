// Station bytes through the real decoder, as the engine runs it: FFmpeg with its whitelists and
// allocation ceiling, reading the byte ring. The first byte picks the reply's content type.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "engine/real/core/Stream.h"
#include "engine/real/decode/Decoder.h"
#include "engine/real/decode/DecoderWhitelist.h"

namespace {

constexpr const char* kContentTypes[] = {
    "audio/mpeg", "audio/aac",  "application/ogg",          "video/x-ms-asf",
    "audio/mp4",  "video/mp2t", "application/octet-stream",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(engine::kMaxFfmpegAllocation);
    return true;
  }();
  (void)quiet;
  engine::StreamOptions options;
  options.url = "http://127.0.0.1/fuzz";
  options.bufferMs = 10000;  // room for all the sound a fuzz input holds, mostly
  auto stream = std::make_shared<engine::Stream>(1, options);
  const char* type = kContentTypes[data[0] % std::size(kContentTypes)];
  stream->PublishHeaders(false, "", type, std::nullopt, false);
  stream->ring.Reserve(size);
  stream->ring.Write(reinterpret_cast<const char*>(data + 1), size - 1);
  stream->ring.End();

  std::thread decoder(engine::RunDecoder, stream);
  // The output's part: take what is decoded until the decoder has finished.
  std::vector<std::int16_t> out(4096 * 2);
  while (!stream->decodeEnded) {
    if (stream->pcm.Read(out.data(), 4096) == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  decoder.join();
  stream->Kill();
  return 0;
}
