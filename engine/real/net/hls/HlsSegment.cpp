/*
 * Tells a segment's format from its first bytes and strips leading ID3 tags off packed audio.
 * SegmentHead::Feed gathers bytes in held_ until Id3TagSize can size a tag, keeps the first entry
 * of each kind from complete tags, and passes what follows the last tag to the sink; Finish
 * flushes a start too short to be a tag.
 */
#include "engine/real/net/hls/HlsSegment.h"

#include <algorithm>

#include "engine/real/tags/Id3Tag.h"

namespace engine {

SegmentKind SniffSegment(std::string_view start) {
  if (start.empty()) return SegmentKind::kUnknown;
  const auto b0 = static_cast<unsigned char>(start[0]);
  // 0x47 is the transport stream sync byte.
  if (b0 == 0x47) return SegmentKind::kTransportStream;
  if (start.size() >= 8) {
    // An MP4 box holds its size in bytes 0 to 3 and its type in bytes 4 to 7.
    const auto box = start.substr(4, 4);
    if (box == "ftyp" || box == "styp" || box == "moof" || box == "moov") return SegmentKind::kMp4;
  }
  // Eleven set bits, 0xFF and the top three of the next byte, mark an MPEG audio or ADTS frame
  // sync.
  if (start.size() >= 2 && b0 == 0xFF && (static_cast<unsigned char>(start[1]) & 0xE0) == 0xE0) {
    // Layer bits 00 mark ADTS; anything else is an MPEG audio frame.
    return (static_cast<unsigned char>(start[1]) & 0x06) == 0 ? SegmentKind::kAdts
                                                              : SegmentKind::kMpegAudio;
  }
  return SegmentKind::kUnknown;
}

const char* ContentTypeFor(SegmentKind kind) {
  switch (kind) {
    case SegmentKind::kAdts:
      return "audio/aac";
    case SegmentKind::kMpegAudio:
      return "audio/mpeg";
    case SegmentKind::kTransportStream:
      return "video/mp2t";
    case SegmentKind::kMp4:
      return "audio/mp4";
    case SegmentKind::kUnknown:
      break;
  }
  return nullptr;
}

bool SegmentHead::Feed(const char* data, std::size_t size, const Sink& audio) {
  while (inTags_) {
    const auto tag = Id3TagSize(held_);
    if (tag && *tag == 0) break;  // no (more) tags: the held bytes are audio
    if (tag && *tag > kMaxId3Bytes) return false;
    if (tag && held_.size() == *tag) {
      // Only the first title and artist count; a start of many tags keeps no more.
      for (auto& entry : Id3TextEntries(held_)) {
        const auto same = [&](const auto& kept) { return kept.first == entry.first; };
        if (std::none_of(tags_.begin(), tags_.end(), same)) tags_.push_back(std::move(entry));
      }
      held_.clear();
      continue;
    }
    if (size == 0) return true;  // the rest comes with the next bytes
    // Until a size is known, up to 10 bytes, an ID3 header, are gathered; then exactly the rest of
    // the tag, so bytes after it stay in data.
    const std::size_t take = std::min((tag ? *tag : 10) - held_.size(), size);
    held_.append(data, take);
    data += take;
    size -= take;
  }
  if (inTags_) {
    inTags_ = false;
    // Held bytes that proved not to be a tag go out first, keeping the order.
    if (!held_.empty() && !audio(held_.data(), held_.size())) return false;
    held_.clear();
  }
  return size == 0 || audio(data, size);
}

bool SegmentHead::Finish(const Sink& audio) {
  if (!inTags_) return true;
  inTags_ = false;
  const bool ok = held_.empty() || audio(held_.data(), held_.size());
  held_.clear();
  return ok;
}

}  // namespace engine
