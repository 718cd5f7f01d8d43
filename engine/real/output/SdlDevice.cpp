#include "engine/real/output/SdlDevice.h"

#include <string_view>

namespace engine {
namespace {

// What the device still has queued when SDL asks for the next period. The sound-server and
// ALSA paths keep about one period ahead; the disk and dummy drivers consume a period at once.
std::uint64_t QueuedAhead(std::string_view driver, std::uint64_t period) {
  return driver == "disk" || driver == "dummy" ? 0 : period;
}

}  // namespace

std::unique_ptr<SdlDevice> SdlDevice::Open(const DeviceRequest& request, std::string& error) {
  const SdlLibrary* sdl = SdlLibrary::Get(error);
  if (!sdl) return nullptr;
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = sdl->GetError();
    return nullptr;
  }
  std::unique_ptr<SdlDevice> device(new SdlDevice(*sdl));
  SDL_AudioSpec want{};
  want.freq = request.rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(request.periodFrames);
  // SDL's buffer is exactly the stereo frames the fill function writes.
  want.callback = [](void* user, Uint8* out, int bytes) {
    const auto* self = static_cast<const SdlDevice*>(user);
    self->request_.fill(self->request_.user, reinterpret_cast<std::int16_t*>(out),
                        static_cast<std::size_t>(bytes) / 4, self->queued_);
  };
  want.userdata = device.get();
  // In place before SDL's device thread starts.
  device->request_ = request;
  const char* driver = sdl->GetCurrentAudioDriver();
  device->driver_ = driver ? driver : "";
  device->queued_ = QueuedAhead(device->driver_, request.periodFrames);
  // No changes allowed: SDL converts to what was asked for.
  device->device_ = sdl->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device->device_ == 0) {
    error = sdl->GetError();
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return device;
}

SdlDevice::~SdlDevice() {
  sdl_.CloseAudioDevice(device_);
  sdl_.QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlDevice::Start() {
  sdl_.PauseAudioDevice(device_, 0);
  started_ = true;
}

bool SdlDevice::Lost() const {
  return started_ && sdl_.GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

}  // namespace engine
