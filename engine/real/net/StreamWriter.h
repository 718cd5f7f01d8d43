// The one way a producer writes into its stream: bytes into the byte ring and on to the
// download callback, the ring's size, ring marks, tags and the end of the source. Only the
// stream's network thread writes.
#pragma once

#include <cstddef>
#include <string>

#include "engine/real/core/Stream.h"

namespace engine {

class StreamWriter {
 public:
  // The ring's size until a bit rate is known.
  static constexpr int kDefaultKbps = 128;

  explicit StreamWriter(Stream& stream) : stream_(stream) {}

  // False when the ring takes nothing more: the stream died.
  bool Bytes(const char* data, std::size_t size);
  // The byte ring sized for `kbps` as the reply's headers name it (0: not named).
  void SizeRing(int kbps);
  // Where the bytes written next start over (a new segment, a new format).
  void MarkRestart();
  // A title that takes effect when the decoder reaches the bytes written next.
  void MarkTitle(std::string title);
  void Tag(DWORD type, std::string text, DWORD sync);
  // The source has ended: the ring ends, and the download callback hears it.
  void End();

 private:
  Stream& stream_;
};

}  // namespace engine
