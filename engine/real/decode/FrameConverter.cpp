/*
 * Converts each decoded AVFrame to interleaved stereo signed 16-bit samples at the output rate and
 * pushes them into the stream's PCM ring. Write first calls Follow, which keeps one resampler
 * until a frame's rate, sample format or channel layout differs; it then rebuilds the resampler
 * and publishes the new input rate and channel count in the stream info. Store retries until the
 * ring has taken all the output, sleeping between tries, and stops only when the stream is dead.
 */
#include "engine/real/decode/FrameConverter.h"

#include <algorithm>
#include <thread>

#include "engine/real/decode/DecoderWhitelist.h"

namespace engine {

namespace {

// A full PCM ring is waited out until a good part of it is free again, so the decoder wakes a
// few times a second to decode a batch rather than for every period the output takes.
constexpr auto kMinFullWait = std::chrono::milliseconds(5);
constexpr auto kMaxFullWait = std::chrono::milliseconds(100);  // well inside a 500 ms ring
// Input frames converted at a time, so the converted buffer stays small whatever the frame.
constexpr int kConvertFrames = 1024;

}  // namespace

bool FrameConverter::Follow(AVFrame& frame) {
  if (resampler_ && frame.sample_rate == inRate_ && frame.format == inFormat_ &&
      av_channel_layout_compare(&frame.ch_layout, &inLayout_) == 0)
    return true;
  // Dropping the old resampler first means a failed rebuild leaves none, so the next frame misses
  // the fast path and tries again.
  resampler_.reset();
  SwrContext* made = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const int result = swr_alloc_set_opts2(
      &made, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(stream_.options.outputRate),
      &frame.ch_layout, static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
  // Taking ownership whatever the result frees a context that swr_init then rejects.
  resampler_.reset(made);
  if (result < 0 || swr_init(resampler_.get()) < 0) {
    resampler_.reset();
    return false;
  }
  inRate_ = frame.sample_rate;
  inFormat_ = frame.format;
  // Frees any channel map the previous layout held before the new one is copied in.
  av_channel_layout_uninit(&inLayout_);
  av_channel_layout_copy(&inLayout_, &frame.ch_layout);
  // The info reports the source's rate and channels, not the output's.
  auto info = stream_.Info();
  info.freq = static_cast<DWORD>(inRate_);
  info.chans = static_cast<DWORD>(inLayout_.nb_channels);
  stream_.SetInfo(info);
  return true;
}

bool FrameConverter::Write(AVFrame& frame) {
  // A frame the resampler cannot take is dropped, and decoding goes on.
  if (!Follow(frame)) return true;
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int planes = planar ? frame.ch_layout.nb_channels : 1;
  // The byte step per input frame within one plane. Planar float stereo steps 4 bytes in each
  // plane; interleaved s16 stereo steps 2 × 2 = 4 bytes in its single plane.
  const int frameBytes =
      av_get_bytes_per_sample(format) * (planar ? 1 : frame.ch_layout.nb_channels);
  for (int done = 0; done < frame.nb_samples; done += kConvertFrames) {
    const int count = std::min(kConvertFrames, frame.nb_samples - done);
    const uint8_t* in[kMaxChannels] = {};
    for (int plane = 0; plane < planes; ++plane)
      in[plane] = frame.extended_data[plane] + static_cast<std::ptrdiff_t>(done) * frameBytes;
    // An upper bound that includes samples the resampler still holds from earlier input.
    const int capacity = swr_get_out_samples(resampler_.get(), count);
    if (capacity <= 0) continue;
    // Two int16 values per output frame, left and right.
    converted_.resize(static_cast<std::size_t>(capacity) * 2);
    auto* out = reinterpret_cast<uint8_t*>(converted_.data());
    // The resampler may keep some input back, so it can return fewer frames than capacity, or
    // none.
    const int frames = swr_convert(resampler_.get(), &out, capacity, in, count);
    if (frames > 0 && !Store(converted_.data(), frames)) return false;
  }
  return true;
}

std::chrono::milliseconds FrameConverter::RoomWait(std::size_t left) const {
  const PcmRing& pcm = stream_.pcm;
  // Waits for at least a quarter of the ring, so writes come in batches. For a 22050-frame ring at
  // 44100 Hz that is full, with 1024 frames left: wanted is 5512, and 5512 × 1000 / 44100 = 124
  // ms, clamped to 100.
  const std::size_t wanted = std::max(left, pcm.CapacityFrames() / 4);
  const std::size_t free = pcm.FreeFrames();
  const std::size_t missing = wanted > free ? wanted - free : 0;
  // The max with 1 keeps a zero output rate from dividing by zero.
  const auto rate = std::max<DWORD>(1, stream_.options.outputRate);
  return std::clamp(std::chrono::milliseconds(missing * 1000 / rate), kMinFullWait, kMaxFullWait);
}

bool FrameConverter::Store(const std::int16_t* samples, int frames) {
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(frames)) {
    if (stream_.Dead()) return false;
    // The ring may take fewer frames than offered; done counts interleaved frames, so its sample
    // offset is done × 2.
    done += stream_.pcm.Write(samples + done * 2, frames - done);
    if (done < static_cast<std::size_t>(frames))
      std::this_thread::sleep_for(RoomWait(static_cast<std::size_t>(frames) - done));
  }
  return true;
}

}  // namespace engine
