// Reads the titles out of ID3v2 tags: HLS carries them at the start of packed-audio segments
// and as timed metadata in MPEG-TS segments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/real/tags/StreamTags.h"

namespace engine {

// Tags beyond this size are not titles; a reader treats them as damage.
constexpr std::size_t kMaxId3Bytes = 256 * 1024;
// A title or artist is cut to the longest a Shoutcast metadata block can carry: titles wait
// in the ring's marks, and a tag's worth of text in each would add up.
constexpr std::size_t kMaxId3TextBytes = 4080;

// The size of the ID3v2 tag that `bytes` start with (header and footer included): 0 when they
// start no tag, nullopt while fewer than the 10 header bytes are there.
std::optional<std::size_t> Id3TagSize(std::string_view bytes);

// True when `bytes` start an ID3v2 header as FFmpeg's reader takes one: "ID3", a version and
// revision other than 0xFF and a size of four 7-bit bytes. False while fewer than 10 are there.
bool IsId3Header(std::string_view bytes);

// The first non-empty title (TIT2) and artist (TPE1) of a complete tag as "title" and "artist"
// entries, text in UTF-8 and at most kMaxId3TextBytes; other frames (PRIV timestamps,
// pictures) are passed over.
TagEntries Id3TextEntries(std::string_view tag);

}  // namespace engine
