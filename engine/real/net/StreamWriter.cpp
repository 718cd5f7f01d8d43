/*
 * Passes a producer's writes on to its stream. Headers, tags and ring marks go straight to Stream.
 * Bytes and End also reach the download callback (options.proc), but only while the stream is
 * created and not dead. Marks are keyed to ring.Written(), the count of bytes written so far, so a
 * mark must be made before the bytes it refers to.
 */
#include "engine/real/net/StreamWriter.h"

namespace engine {

void StreamWriter::PublishHeaders(bool icy, std::string series, std::string contentType,
                                  std::optional<std::uint64_t> contentLength, bool icyMetadata) {
  stream_.PublishHeaders(icy, std::move(series), std::move(contentType), contentLength,
                         icyMetadata);
}

bool StreamWriter::Bytes(const char* data, std::size_t size) {
  // A refused write returns before the callback, so the callback only sees bytes the ring took.
  if (!stream_.ring.Write(data, size)) return false;
  const auto& options = stream_.options;
  if (options.proc && stream_.Created() && !stream_.Dead())
    options.proc(data, static_cast<DWORD>(size), options.user);
  return true;
}

void StreamWriter::SizeRing(int kbps) {
  stream_.bitrateFromHeaders = kbps > 0;
  // When kbps is 0, the ring is sized for kDefaultKbps and bitrateFromHeaders stays false.
  stream_.ring.Reserve(stream_.RingBytesFor(kbps > 0 ? kbps : kDefaultKbps));
}

void StreamWriter::MarkRestart() {
  stream_.marks.AddRestart(stream_.ring.Written());
}

void StreamWriter::MarkTitle(std::string title) {
  stream_.marks.AddTitle(stream_.ring.Written(), std::move(title));
}

void StreamWriter::Tag(DWORD type, std::string text, DWORD sync) {
  stream_.SetTag(type, std::move(text), sync);
}

void StreamWriter::End() {
  stream_.ring.End();
  const auto& options = stream_.options;
  // Null data with size 0 tells the download callback that the download has ended.
  if (options.proc && stream_.Created() && !stream_.Dead()) options.proc(nullptr, 0, options.user);
}

}  // namespace engine
