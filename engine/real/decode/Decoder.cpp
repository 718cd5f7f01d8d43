#include "engine/real/decode/Decoder.h"

#include <limits>
#include <thread>

#include "engine/Log.h"
#include "engine/real/core/ThreadGuard.h"
#include "engine/real/decode/CodecSetup.h"
#include "engine/real/decode/DecoderWhitelist.h"
#include "engine/real/decode/FfmpegOwners.h"
#include "engine/real/decode/FfmpegTags.h"
#include "engine/real/decode/FrameConverter.h"
#include "engine/real/decode/StreamInput.h"
#include "engine/real/tags/AsciiText.h"

namespace engine {

const char* InputFormatFor(std::string_view contentType) {
  const auto type = Trim(contentType.substr(0, contentType.find(';')));
  struct Entry {
    const char* type;
    const char* format;
  };
  static constexpr Entry kTable[] = {
      {"audio/mpeg", "mp3"},     {"audio/mp3", "mp3"},
      {"audio/mpeg3", "mp3"},    {"audio/x-mpeg", "mp3"},
      {"audio/aac", "aac"},      {"audio/aacp", "aac"},
      {"audio/x-aac", "aac"},    {"application/ogg", "ogg"},
      {"audio/ogg", "ogg"},      {"audio/x-ogg", "ogg"},
      {"audio/opus", "ogg"},     {"audio/vorbis", "ogg"},
      {"video/x-ms-asf", "asf"}, {"audio/x-ms-wma", "asf"},
      {"video/x-ms-wma", "asf"}, {"application/vnd.ms-asf", "asf"},
      {"audio/mp4", "mov"},      {"audio/x-m4a", "mov"},
      {"audio/m4a", "mov"},      {"video/mp4", "mov"},
      {"video/mp2t", "mpegts"},
  };
  for (const auto& entry : kTable) {
    if (EqualsNoCase(type, entry.type)) return entry.format;
  }
  return nullptr;
}

namespace {

constexpr auto kPlayOutWait = std::chrono::milliseconds(20);
// Parts after a restart point that open no audio (an empty, truncated or undecodable HLS
// segment) are skipped this many times in a row before the stream ends.
constexpr int kMaxSkippedParts = 4;

std::string UnplayableText(int sampleRate, int channels) {
  return std::to_string(sampleRate) + " Hz, " + std::to_string(channels) +
         " channel(s): not a radio stream";
}

// The decode loop of one stream: its input, the codec of its audio stream, and the restarts
// where a new part of the stream (an HLS discontinuity) begins.
class Decoder {
 public:
  explicit Decoder(std::shared_ptr<Stream> stream)
      : stream_(std::move(stream)), converter_(*stream_) {}

  // BASS_OK, or the error that ends the creation.
  int Open();
  void Run();

 private:
  int OpenCodec();
  // After a restart point: a new demuxer and decoder for what follows.
  int Reopen();
  // Reopen, skipping parts that open no audio; the error of the last attempt when none does.
  int Restart();
  // Reads past what is left before the next restart point; false when none is waiting.
  bool SkipToRestart();
  // One decoded frame to the PCM ring; false when the stream ends.
  bool Emit(AVFrame& frame);
  // Once the first frame is decoded: the stream's format, which makes it ready.
  void PublishFormat(const AVFrame& frame);
  // A packet of the audio stream: its titles and new header tags; false when the stream ends.
  bool Follow(const AVPacket& packet);
  DWORD ChannelType() const;
  int Refuse(int error, const std::string& why) const {
    return engine::Refuse(*stream_, error, why);
  }

  std::shared_ptr<Stream> stream_;
  StreamInput input_;
  CodecContext codec_;
  FrameConverter converter_;
  int index_ = -1;
  bool published_ = false;
};

int Decoder::Open() {
  // The reply's type names the first encoding only; after a restart the bytes tell.
  const char* name = published_ ? nullptr : InputFormatFor(stream_->ContentType());
  if (const int error = input_.Open(*stream_, name); error != BASS_OK) return error;
  AVFormatContext* format = input_.Format();
  // The first audio stream; the sample rate and channels come from the decoder, so the
  // stream-info pass (which reads ahead) is not needed.
  const int wanted = stream_->asfAudioStream;
  for (unsigned i = 0; i < format->nb_streams && index_ < 0; ++i) {
    const AVStream* candidate = format->streams[i];
    if (candidate->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
        (wanted == 0 || candidate->id == wanted))
      index_ = static_cast<int>(i);
  }
  if (index_ < 0) return Refuse(BASS_ERROR_FILEFORM, "no audio in the stream");
  // What is not played is not read into packets: video, further audio, pictures.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* other = format->streams[i];
    if (static_cast<int>(i) != index_ && other->codecpar->codec_id != AV_CODEC_ID_TIMED_ID3)
      other->discard = AVDISCARD_ALL;
  }
  // What the headers carried is the start, not a change.
  format->streams[index_]->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
  format->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
  PublishHeaderTags(*stream_, *format, index_, false);
  return OpenCodec();
}

int Decoder::OpenCodec() {
  codec_.reset();
  const AVStream* stream = input_.Format()->streams[index_];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  const std::string codecName = avcodec_get_name(stream->codecpar->codec_id);
  if (!codec || !IsWhitelistedCodec(codec->id))
    return Refuse(BASS_ERROR_CODEC, "no decoder for " + codecName);
  const auto* parameters = stream->codecpar;
  if (!MayBeRadioAudio(parameters->sample_rate, parameters->ch_layout.nb_channels))
    return Refuse(BASS_ERROR_FILEFORM,
                  UnplayableText(parameters->sample_rate, parameters->ch_layout.nb_channels));
  if (const auto over = SetupOverLimit(*parameters); !over.empty())
    return Refuse(BASS_ERROR_FILEFORM, over);
  codec_.reset(avcodec_alloc_context3(codec));
  if (!codec_) return BASS_ERROR_MEM;
  codec_->codec_whitelist = av_strdup(DecoderWhitelist().c_str());
  if (avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0 ||
      avcodec_open2(codec_.get(), codec, nullptr) < 0)
    return Refuse(BASS_ERROR_CODEC, "the " + codecName + " decoder refused the stream");
  return BASS_OK;
}

int Decoder::Reopen() {
  codec_.reset();
  index_ = -1;
  return Open();
}

int Decoder::Restart() {
  for (int skipped = 0;; ++skipped) {
    const int error = Reopen();
    if (error == BASS_OK || stream_->Dead() || skipped == kMaxSkippedParts) return error;
    // Without a restart point ahead, the next attempt reads what comes next.
    if (!SkipToRestart() && stream_->ring.Ended()) return error;
    if (LogEnabled())
      Log(LogArea::kDecode, LogLevel::kWarning,
          stream_->options.url + ": a part of the stream opens no audio; skipped");
  }
}

bool Decoder::SkipToRestart() {
  char discard[4096];
  for (;;) {
    const std::uint64_t consumed = stream_->ring.Consumed();
    const std::size_t readable = stream_->marks.ReadableBefore(consumed);
    if (readable == 0) return stream_->marks.TakeRestart(consumed);
    if (readable == std::numeric_limits<std::size_t>::max()) return false;
    if (stream_->ring.Read(discard, std::min(readable, sizeof discard)) <= 0) return false;
  }
}

DWORD Decoder::ChannelType() const {
  const AVFormatContext* format = input_.Format();
  const std::string_view name = format->iformat->name;
  const auto codec = format->streams[index_]->codecpar->codec_id;
  if (name == "ogg") return BASS_CTYPE_STREAM_OGG;
  if (name == "asf")
    return codec == AV_CODEC_ID_MP3 ? BASS_CTYPE_STREAM_WMA_MP3 : BASS_CTYPE_STREAM_WMA;
  if (name == "aac") return BASS_CTYPE_STREAM_AAC;
  if (name.starts_with("mov")) return BASS_CTYPE_STREAM_MP4;
  if (codec == AV_CODEC_ID_MP1) return BASS_CTYPE_STREAM_MP1;
  if (codec == AV_CODEC_ID_MP2) return BASS_CTYPE_STREAM_MP2;
  if (codec == AV_CODEC_ID_MP3) return BASS_CTYPE_STREAM_MP3;
  if (codec == AV_CODEC_ID_AAC) return BASS_CTYPE_STREAM_AAC;
  if (codec == AV_CODEC_ID_VORBIS || codec == AV_CODEC_ID_OPUS) return BASS_CTYPE_STREAM_OGG;
  return 0x10000;  // a plain stream of another kind
}

void Decoder::PublishFormat(const AVFrame& frame) {
  const AVFormatContext* format = input_.Format();
  BASS_CHANNELINFO info{};
  info.freq = static_cast<DWORD>(frame.sample_rate);
  info.chans = static_cast<DWORD>(frame.ch_layout.nb_channels);
  info.ctype = ChannelType();
  info.origres = 16;
  const std::int64_t bitrate = codec_->bit_rate > 0 ? codec_->bit_rate : format->bit_rate;
  if (!stream_->bitrateFromHeaders && bitrate > 0)
    stream_->ring.Reserve(stream_->RingBytesFor(static_cast<int>(bitrate / 1000)));
  stream_->PublishFormat(info, std::string_view(format->iformat->name) == "asf");
  published_ = true;
}

bool Decoder::Emit(AVFrame& frame) {
  if (!IsRadioAudio(frame.sample_rate, frame.ch_layout.nb_channels)) {
    // Refused at the start; mid-stream it ends the stream, whose end the player hears of.
    Refuse(BASS_ERROR_FILEFORM, UnplayableText(frame.sample_rate, frame.ch_layout.nb_channels));
    stream_->Fail(BASS_ERROR_FILEFORM);
    return false;
  }
  if (!published_) PublishFormat(frame);
  return converter_.Write(frame);
}

bool Decoder::Follow(const AVPacket& packet) {
  PublishMarkedTitles(*stream_, input_.RingPosition(packet));
  AVFormatContext* format = input_.Format();
  AVStream* stream = format->streams[index_];
  if ((stream->event_flags & AVSTREAM_EVENT_FLAG_METADATA_UPDATED) ||
      (format->event_flags & AVFMT_EVENT_FLAG_METADATA_UPDATED)) {
    stream->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
    format->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
    // A new logical Ogg stream brings its own decoder set-up.
    if (std::string_view(format->iformat->name) == "ogg" && OpenCodec() != BASS_OK) return false;
    PublishHeaderTags(*stream_, *format, index_, true);
  }
  return true;
}

void Decoder::Run() {
  Packet packet(av_packet_alloc());
  Frame frame(av_frame_alloc());
  if (!packet || !frame) {
    stream_->Fail(BASS_ERROR_MEM);
    return;
  }
  bool going = true;
  while (going && !stream_->Dead()) {
    AVFormatContext* format = input_.Format();
    const int read = av_read_frame(format, packet.get());
    if (read == AVERROR(EAGAIN)) continue;
    const bool end = read < 0;
    if (!end && packet->stream_index != index_) {
      if (format->streams[packet->stream_index]->codecpar->codec_id == AV_CODEC_ID_TIMED_ID3)
        PublishTimedMetadata(*stream_, *packet);
      av_packet_unref(packet.get());
      continue;
    }
    if (!end && !Follow(*packet)) break;
    // A damaged packet is skipped; EAGAIN and EOF are no errors.
    avcodec_send_packet(codec_.get(), end ? nullptr : packet.get());
    av_packet_unref(packet.get());
    while (going && avcodec_receive_frame(codec_.get(), frame.get()) == 0) {
      going = Emit(*frame);
      av_frame_unref(frame.get());
    }
    if (end) {
      // Drained; a restart point goes on with a fresh decoder, anything else is the end.
      if (!going || !stream_->marks.TakeRestart(stream_->ring.Consumed()) || Restart() != BASS_OK)
        break;
    }
  }
}

// After the end of the data: an auto-free stream frees itself once it has been played out.
void AwaitPlayOut(const std::shared_ptr<Stream>& stream) {
  if (!(stream->options.flags & BASS_STREAM_AUTOFREE) || !stream->options.autoFree) return;
  while (!stream->Dead() && !stream->playedOut) std::this_thread::sleep_for(kPlayOutWait);
  if (!stream->Dead()) stream->options.autoFree(stream->handle);
}

}  // namespace

void RunDecoder(std::shared_ptr<Stream> stream) {
  RunGuarded(*stream, LogArea::kDecode, [&] {
    Decoder decoder(stream);
    const int error = decoder.Open();
    if (error != BASS_OK) {
      stream->Fail(error);
    } else {
      decoder.Run();
    }
    stream->Fail(BASS_ERROR_FILEFORM);  // no audio came out of it (no effect once ready)
  });
  stream->decodeEnded = true;
  AwaitPlayOut(stream);
}

}  // namespace engine
