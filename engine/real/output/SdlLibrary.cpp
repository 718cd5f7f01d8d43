#include "engine/real/output/SdlLibrary.h"

#include <dlfcn.h>

namespace engine {
namespace {

// The name the development package links against, so the same SDL as at build time.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

struct Loaded {
  SdlLibrary operations{};
  std::string error;  // empty when the operations are usable
};

Loaded Load() {
  Loaded loaded;
  // Never closed: SDL's threads and exit handlers may outlive any owner.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    loaded.error = std::string("cannot load SDL: ") + (why ? why : kLibraryName);
    return loaded;
  }
  SdlLibrary& sdl = loaded.operations;
  const bool complete = Resolve(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
                        Resolve(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
                        Resolve(library, "SDL_GetError", sdl.GetError) &&
                        Resolve(library, "SDL_GetCurrentAudioDriver", sdl.GetCurrentAudioDriver) &&
                        Resolve(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
                        Resolve(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
                        Resolve(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice) &&
                        Resolve(library, "SDL_GetAudioDeviceStatus", sdl.GetAudioDeviceStatus);
  if (!complete) loaded.error = std::string(kLibraryName) + " lacks an audio operation";
  return loaded;
}

}  // namespace

const SdlLibrary* SdlLibrary::Get(std::string& error) {
  static const Loaded loaded = Load();
  if (!loaded.error.empty()) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.operations;
}

}  // namespace engine
