/*
 * Keeps one output device playing. Open opens and starts a device, then runs Run on the keeper's
 * own thread. Run alternates WaitForLoss, which wakes on the device's lost callback, on stopping,
 * or every 500 ms to poll the device, with Replace. Replace takes the device out under
 * deviceMutex_, closes it, then alternates MixFor pauses with attempts to open another of its
 * kind. wakeMutex_ guards the stop and loss flags; deviceMutex_ keeps DropQueued from other
 * threads off a device being swapped.
 */
#include "engine/real/output/DeviceKeeper.h"

#include <algorithm>
#include <iterator>

#include "engine/Log.h"

namespace engine {
namespace {

using Millis = std::chrono::milliseconds;

// How often a device that does not report its loss is asked whether it still plays.
constexpr Millis kPollEvery(500);
// Mixing into nothing wakes this often; a longer lapse (an attempt to open that took its
// time-out) is not caught up, which keeps the streams from stalling on one large read.
constexpr Millis kNothingStep(50);
// The most frames one wake mixes; older lag is dropped. At 44100 Hz that is 4410 frames.
constexpr Millis kMostCaughtUp(100);

}  // namespace

DeviceKeeper::DeviceKeeper(DeviceRequest request) : request_(std::move(request)) {
  // Every device opened with request_ reports its loss to this keeper; the keeper lives on the
  // heap and cannot be copied, so the captured pointer stays valid.
  request_.lost = [this] { Lost(); };
  // One period of stereo frames that the fill writes into and nobody reads.
  nothing_.resize(request_.periodFrames * 2);
}

std::unique_ptr<DeviceKeeper> DeviceKeeper::Open(DeviceRequest request,
                                                 const OutputDevice::Opener& open,
                                                 std::string& error) {
  std::unique_ptr<DeviceKeeper> keeper(new DeviceKeeper(std::move(request)));
  // The device exists before the thread starts, so WaitForLoss may use device_ without checking
  // it.
  keeper->device_ = open(keeper->request_, error);
  if (!keeper->device_) return nullptr;
  keeper->device_->Start();
  keeper->thread_ = std::thread(&DeviceKeeper::Run, keeper.get());
  return keeper;
}

DeviceKeeper::~DeviceKeeper() {
  {
    std::lock_guard lock(wakeMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Only after the join, so the thread can no longer replace it.
  device_.reset();
}

void DeviceKeeper::DropQueued() {
  std::lock_guard lock(deviceMutex_);
  if (device_) device_->DropQueued();
}

// On the device's thread: only wakes the keeper.
void DeviceKeeper::Lost() {
  {
    std::lock_guard lock(wakeMutex_);
    lost_ = true;
  }
  wake_.notify_all();
}

void DeviceKeeper::Run() {
  while (WaitForLoss()) {
    if (!Replace()) return;
  }
}

bool DeviceKeeper::WaitForLoss() {
  for (;;) {
    {
      std::unique_lock lock(wakeMutex_);
      wake_.wait_for(lock, kPollEvery, [this] { return stopping_ || lost_; });
      if (stopping_) return false;
      if (lost_) return true;
    }
    std::lock_guard lock(deviceMutex_);
    if (device_->Lost()) return true;
  }
}

bool DeviceKeeper::Replace() {
  std::unique_ptr<OutputDevice> gone;
  {
    std::lock_guard lock(deviceMutex_);
    gone.swap(device_);
  }
  const OutputDevice::Opener openAnother = gone->OfItsKind();
  const std::string name = gone->Name();
  // Closed before another opens: SDL starts its drivers afresh only once all its devices are.
  gone.reset();
  const auto since = Clock::now();
  // A count of 0 means a device plays, so a clock reading 0 is stored as 1.
  silentSince_ = std::max<Clock::rep>(since.time_since_epoch().count(), 1);
  if (LogEnabled())
    Log(LogArea::kOutput, LogLevel::kWarning,
        "lost the sound through " + name + "; playing on into nothing until it is back");
  mixedFrom_ = since;
  mixedFrames_ = 0;
  for (std::size_t attempt = 0;; ++attempt) {
    // Waits 100 ms, then 250 ms, then 500 ms before each later attempt.
    if (!MixFor(kReopenPauses[std::min(attempt, std::size(kReopenPauses) - 1)])) return false;
    {
      // A loss the new device reports is news.
      std::lock_guard lock(wakeMutex_);
      // Cleared before opening, so a loss left over from the old device is dropped but one the new
      // device reports is kept.
      lost_ = false;
    }
    std::string error;
    auto device = openAnother(request_, error);
    if (!device) continue;
    {
      std::lock_guard lock(deviceMutex_);
      device_ = std::move(device);
      device_->Start();
    }
    silentSince_ = 0;
    if (LogEnabled()) {
      const auto silent = std::chrono::duration_cast<Millis>(Clock::now() - since);
      Log(LogArea::kOutput, LogLevel::kInfo,
          "the sound is back through " + name + " after " + std::to_string(silent.count()) + " ms");
    }
    return true;
  }
}

bool DeviceKeeper::MixFor(Millis pause) {
  const auto end = Clock::now() + pause;
  for (;;) {
    {
      std::unique_lock lock(wakeMutex_);
      const auto next = std::min(end, Clock::now() + kNothingStep);
      if (wake_.wait_until(lock, next, [this] { return stopping_; })) return false;
    }
    const auto now = Clock::now();
    const auto rate = static_cast<std::uint64_t>(request_.rate);
    const auto elapsedUs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now - mixedFrom_).count());
    // Frames owed since mixedFrom_. At 44100 Hz, 60 ms in gives 2646 frames, minus those already
    // mixed.
    std::uint64_t due = elapsedUs * rate / 1'000'000 - mixedFrames_;
    const std::uint64_t most = rate * kMostCaughtUp.count() / 1000;
    // A 2 s lapse at 44100 Hz owes 88200 frames: 83790 are counted as mixed without being filled,
    // and 4410 are filled.
    if (due > most) {
      mixedFrames_ += due - most;
      due = most;
    }
    mixedFrames_ += due;
    const std::size_t period = nothing_.size() / 2;
    // Fills in period-sized pieces, with nothing queued ahead.
    while (due > 0 && period > 0) {
      const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(due, period));
      request_.fill(request_.user, nothing_.data(), frames, 0);
      due -= frames;
    }
    // Checked after mixing, so the last stretch up to `end` is mixed too.
    if (now >= end) return true;
  }
}

}  // namespace engine
