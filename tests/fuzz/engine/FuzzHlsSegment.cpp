// The start of an HLS segment on arbitrary bytes, fed in two parts: the ID3 tags come off,
// what goes on to the decoder is exactly the rest of the segment, and the titles kept are
// bounded however many tags there are.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/real/net/hls/HlsSegment.h"
#include "engine/real/tags/Id3Tag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // A title and an artist at most, each no longer than a Shoutcast block.
  const auto bounded = [](const engine::TagEntries& entries) {
    if (entries.size() > 2) std::abort();
    for (const auto& entry : entries) {
      if (entry.second.size() > engine::kMaxId3TextBytes) std::abort();
    }
  };
  bounded(engine::Id3TextEntries(bytes));
  const std::size_t split = data[0] % (bytes.size() + 1);
  engine::SegmentHead head;
  std::string out;
  const engine::SegmentHead::Sink sink = [&](const char* audio, std::size_t n) {
    out.append(audio, n);
    return true;
  };
  if (!head.Feed(bytes.data(), split, sink) ||
      !head.Feed(bytes.data() + split, bytes.size() - split, sink) || !head.Finish(sink))
    return 0;  // a tag beyond the limit
  if (out.size() > bytes.size() || bytes.substr(bytes.size() - out.size()) != out) std::abort();
  engine::SniffSegment(out);
  bounded(head.Tags());
  engine::ShoutcastTitle(head.Tags());
  return 0;
}
