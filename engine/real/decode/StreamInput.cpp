#include "engine/real/decode/StreamInput.h"

#include <algorithm>
#include <string_view>

#include "engine/Log.h"
#include "engine/real/decode/DecoderWhitelist.h"

namespace engine {

namespace {

constexpr int kIoBufferBytes = 16 * 1024;
constexpr int kProbeBytes = 64 * 1024;
// Nothing seeks in a stream, yet FFmpeg's MP3 and ADTS readers file a seek-index entry for
// every frame: 24 bytes each, ~0.9 KB a second, up to its default of 1 MiB per stream.
constexpr unsigned kIndexBytes = 4 * 1024;
// What the format recognition may read before a stream counts as no audio at all.
constexpr std::uint64_t kRecognizeBytes = 128 * 1024;
// A radio stream has one audio stream, perhaps beside timed metadata or a picture. Windows
// Media headers and transport streams declare every variant of a station (several bit rates of
// audio and video); their streams cost little. Elsewhere each stream may carry a whole index:
// an MP4 declaring 16 long tracks held 210 MB for the stream's life, each track under the
// allocation cap (2 tracks: 55 MB).
constexpr unsigned kMaxStreams = 16;
constexpr unsigned kMaxIndexedStreams = 2;

int ReadRing(Stream* stream, uint8_t* buffer, int size) {
  if (!stream->Ready() && stream->ring.Consumed() >= kRecognizeBytes) return AVERROR_INVALIDDATA;
  // A restart point ends this input; the decoder opens afresh behind it.
  const std::size_t readable = std::min(static_cast<std::size_t>(size),
                                        stream->marks.ReadableBefore(stream->ring.Consumed()));
  if (readable == 0) return AVERROR_EOF;
  const long n = stream->ring.Read(reinterpret_cast<char*>(buffer), readable);
  if (n < 0) return AVERROR_EXIT;
  if (n == 0) return AVERROR_EOF;
  return static_cast<int>(n);
}

int ReadInput(void* opaque, uint8_t* buffer, int size) {
  return static_cast<DemuxerInput*>(opaque)->Read(buffer, size);
}

int Interrupted(void* opaque) {
  return static_cast<Stream*>(opaque)->Dead() ? 1 : 0;
}

// A demuxer that wants to open a file or an address of its own (a playlist's entries, a
// reference in an MP4) is refused: the engine hands FFmpeg the one connection it made.
int RefuseNestedOpen(AVFormatContext* context, AVIOContext**, const char* url, int,
                     AVDictionary**) {
  const auto* stream = static_cast<const Stream*>(context->interrupt_callback.opaque);
  if (LogEnabled() && stream)
    Log(LogArea::kDecode, LogLevel::kWarning,
        stream->options.url + ": the data asked to open \"" + std::string(url ? url : "") +
            "\"; refused");
  return AVERROR(EPERM);
}

std::string ErrorName(int result) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  return text;
}

// Whitelists and limits on a new format context, before it reads anything.
void Restrict(AVFormatContext& format, unsigned maxStreams) {
  format.format_whitelist = av_strdup(kDemuxerWhitelist);
  format.codec_whitelist = av_strdup(DecoderWhitelist().c_str());
  format.protocol_whitelist = av_strdup("");
  format.io_open = &RefuseNestedOpen;
  format.max_streams = maxStreams;
  format.probesize = kProbeBytes;
  format.format_probesize = kProbeBytes;
  format.max_index_size = kIndexBytes;
}

}  // namespace

int Refuse(const Stream& stream, int error, const std::string& why) {
  if (LogEnabled()) Log(LogArea::kDecode, LogLevel::kWarning, stream.options.url + ": " + why);
  return error;
}

int StreamInput::Open(Stream& stream, const char* name) {
  format_.reset();
  io_.reset();
  demuxerInput_ = std::make_unique<DemuxerInput>(
      [ring = &stream](uint8_t* out, int size) { return ReadRing(ring, out, size); });
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (!buffer) return BASS_ERROR_MEM;
  io_.reset(avio_alloc_context(buffer, kIoBufferBytes, 0, demuxerInput_.get(), &ReadInput, nullptr,
                               nullptr));
  if (!io_) av_free(buffer);
  format_.reset(avformat_alloc_context());
  if (!io_ || !format_) return BASS_ERROR_MEM;
  io_->seekable = 0;
  format_->pb = io_.get();
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->interrupt_callback = {&Interrupted, &stream};
  origin_ = stream.ring.Consumed();
  const AVInputFormat* input = name ? av_find_input_format(name) : nullptr;
  const std::string_view container = name ? name : "";
  Restrict(*format_,
           container == "asf" || container == "mpegts" ? kMaxStreams : kMaxIndexedStreams);
  AVFormatContext* opened = format_.release();
  const int result = avformat_open_input(&opened, nullptr, input, nullptr);
  format_.reset(opened);  // a failed open has freed it
  if (result < 0)
    return Refuse(
        stream, BASS_ERROR_FILEFORM,
        "no known format (content type \"" + stream.ContentType() + "\"): " + ErrorName(result));
  if (!IsWhitelistedDemuxer(format_->iformat->name))
    return Refuse(stream, BASS_ERROR_FILEFORM,
                  std::string("the data is ") + format_->iformat->name + ", not a radio stream");
  if (format_->nb_streams == 0 && avformat_find_stream_info(format_.get(), nullptr) < 0)
    return Refuse(stream, BASS_ERROR_FILEFORM, "no streams found in the data");
  return BASS_OK;
}

std::uint64_t StreamInput::RingPosition(const AVPacket& packet) {
  const std::int64_t pos = packet.pos >= 0 ? packet.pos : avio_tell(format_->pb);
  return origin_ +
         demuxerInput_->SourcePosition(static_cast<std::uint64_t>(std::max<std::int64_t>(pos, 0)));
}

}  // namespace engine
