// The stream state the engine's callback threads read: the current stream and whether it
// carries WMA header tags, and the worker generation that tells a superseded worker.
//
// Handles and flags are atomics. The player's session writes StreamChannel and IsWmaStream
// on the window's thread (a worker reaches it through its status send, so a superseded worker
// can never overwrite them); the callbacks only read them.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/bass.h"

// The engine's handle of the current stream, 0 when none.
extern std::atomic<HSTREAM> StreamChannel;
// Whether the current stream carries WMA header tags.
extern std::atomic<bool> IsWmaStream;

namespace stream {

// The generation of the newest worker started (0 before the first). Only StartWorker, on the
// window's thread, raises it; a worker whose generation differs has been superseded.
std::uint64_t CurrentGeneration();
// Raises the generation and returns the new one. StartWorker only.
std::uint64_t NextGeneration();
inline bool Superseded(std::uint64_t generation) {
  return generation != CurrentGeneration();
}

// Window's thread, when a session begins: supersedes every worker and forgets the stream.
void ResetStreamState();

}  // namespace stream
