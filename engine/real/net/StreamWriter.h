// The one way a producer writes into its stream: the reply's headers, bytes into the byte ring
// and on to the download callback, the ring's size, ring marks, tags, the connection's state
// and the end of the source. Only the stream's network thread writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/real/core/Stream.h"

namespace engine {

class StreamWriter {
 public:
  // The ring's size until a bit rate is known.
  static constexpr int kDefaultKbps = 128;

  explicit StreamWriter(Stream& stream) : stream_(stream) {}

  // The final reply's headers, which the stream's creation waits for.
  void PublishHeaders(bool icy, std::string series, std::string contentType,
                      std::optional<std::uint64_t> contentLength, bool icyMetadata);
  // The ASF stream a Windows Media server was asked for.
  void SetAsfAudioStream(int number) { stream_.asfAudioStream = number; }
  // False when the ring takes nothing more: the stream died.
  bool Bytes(const char* data, std::size_t size);
  // The byte ring sized for `kbps` as the reply's headers name it (0: not named).
  void SizeRing(int kbps);
  // Where the bytes written next start over (a new segment, a new format).
  void MarkRestart();
  // A title that takes effect when the decoder reaches the bytes written next.
  void MarkTitle(std::string title);
  void Tag(DWORD type, std::string text, DWORD sync);
  // The tag as the listener has it: a source that starts over repeats its tags, and only a
  // different one is news.
  std::optional<std::string> CurrentTag(DWORD type) const { return stream_.Tag(type); }
  // A playing stream's connection is down since `at`, or back.
  void ConnectionLost(std::chrono::steady_clock::time_point at) { stream_.MarkConnectionLost(at); }
  void ConnectionBack() { stream_.MarkConnectionBack(); }
  // The source has ended: the ring ends, and the download callback hears it.
  void End();

 private:
  Stream& stream_;
};

}  // namespace engine
