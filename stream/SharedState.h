// The stream state the engine's callback threads read: the current stream and whether it
// carries WMA header tags.
//
// Process-wide because the engine's callbacks read them whichever stream called back. Atomics:
// the player writes them on the window's thread (a worker reaches it through its status send,
// so a superseded worker can never overwrite them); the callbacks only read them.
#pragma once

#include <atomic>

#include "engine/bass.h"

// The engine's handle of the current stream, 0 when none.
extern std::atomic<HSTREAM> StreamChannel;
// Whether the current stream carries WMA header tags.
extern std::atomic<bool> IsWmaStream;

namespace stream {

// Window's thread, when a player begins: forgets the stream.
void ResetStreamState();

}  // namespace stream
