// Decoded stereo 16-bit frames at the output rate, from the decoder thread (the only writer)
// to the output callback (the only reader). Lock-free, so the callback never waits.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PcmRing {
 public:
  explicit PcmRing(std::size_t frames) : samples_(frames * 2) {}

  std::size_t CapacityFrames() const { return samples_.size() / 2; }
  std::size_t Frames() const { return static_cast<std::size_t>(head_.load() - tail_.load()); }
  std::size_t FreeFrames() const { return CapacityFrames() - Frames(); }

  // Writer: stores up to `frames` frames, returns how many fitted.
  std::size_t Write(const std::int16_t* in, std::size_t frames) {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    const std::size_t n = std::min(frames, FreeFrames());
    if (n == 0) return 0;
    const std::size_t at = Offset(head);
    const std::size_t first = std::min(n * 2, samples_.size() - at);
    std::copy_n(in, first, samples_.begin() + at);
    std::copy_n(in + first, n * 2 - first, samples_.begin());
    head_.store(head + n, std::memory_order_release);
    return n;
  }

  // Reader: takes up to `frames` frames, returns how many there were.
  std::size_t Read(std::int16_t* out, std::size_t frames) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t have = static_cast<std::size_t>(head_.load(std::memory_order_acquire) - tail);
    const std::size_t n = std::min(frames, have);
    if (n == 0) return 0;
    const std::size_t at = Offset(tail);
    const std::size_t first = std::min(n * 2, samples_.size() - at);
    std::copy_n(samples_.begin() + at, first, out);
    std::copy_n(samples_.begin(), n * 2 - first, out + first);
    tail_.store(tail + n, std::memory_order_release);
    return n;
  }

 private:
  // Where frame number `frame` lives; the copies around it are in at most two pieces, since
  // a division for every sample cost the decoder and the output thread more than the copy.
  std::size_t Offset(std::uint64_t frame) const {
    return static_cast<std::size_t>(frame % CapacityFrames()) * 2;
  }

  std::vector<std::int16_t> samples_;
  std::atomic<std::uint64_t> head_{0};  // frames written; only the writer stores
  std::atomic<std::uint64_t> tail_{0};  // frames read; only the reader stores
};

}  // namespace engine
