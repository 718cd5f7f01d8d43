// No exception leaves one of a stream's threads: escaping a thread's function ends the whole
// process. A failure (memory exhausted by a hostile stream, say) ends that stream instead,
// with an error code during its creation; the player then sees it as any dead stream.
#pragma once

#include <exception>
#include <new>

#include "engine/Log.h"
#include "engine/real/core/Stream.h"

namespace engine {

// Fails the creation, ends the stream's data so its other threads finish, and logs why.
void EndStreamOnFailure(Stream& stream, LogArea area, int error, const char* why) noexcept;

template <typename Body>
void RunGuarded(Stream& stream, LogArea area, Body&& body) noexcept {
  try {
    body();
  } catch (const std::bad_alloc&) {
    EndStreamOnFailure(stream, area, BASS_ERROR_MEM, "out of memory");
  } catch (const std::exception& failure) {
    EndStreamOnFailure(stream, area, BASS_ERROR_UNKNOWN, failure.what());
  } catch (...) {
    EndStreamOnFailure(stream, area, BASS_ERROR_UNKNOWN, "unknown failure");
  }
}

}  // namespace engine
