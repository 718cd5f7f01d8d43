// The stream connection worker and the one way to start it.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

namespace stream {

class StatusPath;

// A worker just started: its generation (0 when no thread could be made) and its thread id.
struct StartedWorker {
  std::uint64_t generation = 0;
  std::thread::id threadId;
};

// Window's thread only (station selection, play, watchdog): stops the engine's output, starts
// StreamThread on a detached thread with its own copy of address and a new generation of path
// (which supersedes every older worker, and cancels their stream creations still under way),
// resumes the output. Returns at once, never waiting for any worker; the worker reports its
// end to the player with WorkerEnded. The worker reaches the player only through path, which
// outlives it (stream/StatusPath.h).
StartedWorker StartWorker(const std::string& address, StatusPath& path);

// One connection attempt: frees the previous stream, connects, buffers with progress, reads
// the header tags, installs the title callbacks, reads the title, settles the station name
// and starts playback. Ends early, freeing the stream it created, once superseded. Returns 0.
int StreamThread(std::string address, std::uint64_t generation, StatusPath& path);

// Pause between two passes of the buffering loop.
constexpr int kBufferingPauseMs = 40;
// Buffering ends at the first pass that finds more than this share of the network buffer
// filled; a pass at exactly 75 % buffers on.
constexpr int kBufferedEnoughPercent = 75;

}  // namespace stream
