// A sound device through SDL, whichever driver SDL picks or SDL_AUDIODRIVER names; the tests'
// disk and dummy drivers come this way.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/real/output/OutputDevice.h"
#include "engine/real/output/SdlLibrary.h"

namespace engine {

class SdlDevice final : public OutputDevice {
 public:
  // nullptr, with the reason in `error`, when SDL opens no device.
  static std::unique_ptr<SdlDevice> Open(const DeviceRequest& request, std::string& error);
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  void Start() override;
  // SDL stops a device whose hardware or server went away.
  bool Lost() const override;
  Opener OfItsKind() const override { return &SdlDevice::Open; }
  std::string Name() const override { return "SDL's " + driver_ + " driver"; }
  // The driver SDL chose.
  const std::string& Driver() const { return driver_; }

 private:
  explicit SdlDevice(const SdlLibrary& sdl) : sdl_(sdl) {}

  const SdlLibrary& sdl_;
  DeviceRequest request_;
  std::string driver_;
  SDL_AudioDeviceID device_ = 0;
  bool started_ = false;  // only the thread that owns the device touches it
  // What SDL's driver still holds when it asks for the next period.
  std::uint64_t queued_ = 0;
};

}  // namespace engine
