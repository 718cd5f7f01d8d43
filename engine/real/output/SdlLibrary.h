// SDL2, loaded the first time a sound device is opened through it. On a desktop with a sound
// server the engine plays through that server's own stream and never needs SDL; linked at
// start, SDL and the libraries only it uses (ALSA, Wayland, libdecor, ...) cost the player
// about a megabyte of resident memory for nothing.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace engine {

struct SdlLibrary {
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;

  // Any thread. The library, loaded by the first call and kept for the life of the process;
  // nullptr, with the reason in `error`, when it is missing or lacks an operation.
  static const SdlLibrary* Get(std::string& error);
};

}  // namespace engine
