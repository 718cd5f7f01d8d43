// Where the mixed frames go: a sound device that asks for them on a thread of its own.
//
// The device is opened silent; Start() lets it ask. Each request is for stereo 16-bit frames
// at the rate asked for, and the fill function must neither block nor allocate. A device whose
// server or hardware goes away says so, through `lost` or Lost(); DeviceKeeper then opens
// another of its kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct DeviceRequest;

class OutputDevice {
 public:
  // `queued`: the frames the device still has to play ahead of `out`.
  using Fill = void (*)(void* user, std::int16_t* out, std::size_t frames, std::uint64_t queued);

  virtual ~OutputDevice() = default;
  virtual void Start() = 0;
  // Drops what the device has queued, if it can, so that the next frames mixed are heard next.
  virtual void DropQueued() {}
  // Polled, for a device that does not call DeviceRequest::lost itself: it plays no more.
  virtual bool Lost() const { return false; }
  // Opens a device; nullptr, with the reason in `error`, when it cannot.
  using Opener = std::function<std::unique_ptr<OutputDevice>(const DeviceRequest& request,
                                                             std::string& error)>;
  // How to open another device of this kind (the same server or driver) once this one is gone.
  virtual Opener OfItsKind() const = 0;
  // For the log: "PulseAudio", "SDL's alsa driver".
  virtual std::string Name() const = 0;
};

// What a device is opened with.
struct DeviceRequest {
  int rate = 44100;
  // How many frames SDL asks for at a time; the server's stream asks for what it lacks.
  std::size_t periodFrames = 0;
  OutputDevice::Fill fill = nullptr;
  void* user = nullptr;
  // Called once, on the device's own thread, when its connection to the sound fails for good;
  // it must return at once.
  std::function<void()> lost;
};

}  // namespace engine
