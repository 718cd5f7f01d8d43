// Keeps the output's sound device playing for as long as the output lives.
//
// A device that is lost (its sound server killed or restarted, its hardware gone) is closed and
// another of its kind opened: soon, then every half second. Meanwhile the keeper's thread mixes
// into nothing at the output's pace, so the streams stay live: the decoders and network threads
// neither block nor fall behind, and when the sound is back it is not late by the outage.
//
// Threads: the keeper's own thread replaces the device and mixes while there is none; a
// device's thread reports its loss; any thread may drop what is queued or ask since when
// nothing is heard. The fill function is called by one of them at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/real/output/OutputDevice.h"

namespace engine {

class DeviceKeeper {
 public:
  using Clock = std::chrono::steady_clock;

  // Pauses before the attempts to open a lost device's kind again; the last one repeats.
  static constexpr std::chrono::milliseconds kReopenPauses[] = {std::chrono::milliseconds(100),
                                                                std::chrono::milliseconds(250),
                                                                std::chrono::milliseconds(500)};

  // A started keeper of the device `open` gives for `request`; nullptr, with the reason in
  // `error`, when it gives none.
  static std::unique_ptr<DeviceKeeper> Open(DeviceRequest request, const OutputDevice::Opener& open,
                                            std::string& error);
  // Waits for the keeper's thread, which may be inside an attempt to open a device (bounded by
  // that device's own time-out), then closes the device.
  ~DeviceKeeper();
  DeviceKeeper(const DeviceKeeper&) = delete;
  DeviceKeeper& operator=(const DeviceKeeper&) = delete;

  void DropQueued();
  // Since when no device plays (the steady clock's count); 0 while one does.
  Clock::rep SilentSince() const { return silentSince_.load(); }

 private:
  explicit DeviceKeeper(DeviceRequest request);
  void Run();
  // Whether the device has gone: it said so, or polling says so.
  bool WaitForLoss();
  // Closes the lost device and opens another of its kind; false when the keeper stops first.
  bool Replace();
  // Mixes into nothing for `pause`; false when the keeper stops first.
  bool MixFor(std::chrono::milliseconds pause);
  void Lost();

  DeviceRequest request_;  // immutable once the thread runs
  std::mutex deviceMutex_;
  std::unique_ptr<OutputDevice> device_;  // guarded by deviceMutex_; replaced by the thread only
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // guarded by wakeMutex_
  bool lost_ = false;      // guarded by wakeMutex_
  std::atomic<Clock::rep> silentSince_{0};
  // The keeper's thread only: mixing into nothing.
  std::vector<std::int16_t> nothing_;
  Clock::time_point mixedFrom_;
  std::uint64_t mixedFrames_ = 0;
  std::thread thread_;
};

}  // namespace engine
