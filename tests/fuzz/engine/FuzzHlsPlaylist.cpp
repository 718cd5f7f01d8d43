// The HLS playlist reader on arbitrary bodies: never crashes, keeps to its bounds (never more
// text than the body holds), and every address it leads to resolves to an absolute http(s)
// address or to nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/real/net/hls/HlsPlaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // The detector's answer is dropped; it is called only so that it runs on every input.
  engine::LooksLikeHls(body);
  const auto playlist = engine::ParseHls(body);
  if (!playlist) return 0;
  if (playlist->segments.size() > engine::HlsPlaylist::kMaxEntries ||
      playlist->variants.size() > engine::HlsPlaylist::kMaxEntries)
    std::abort();
  // Every text the playlist kept, across segments, maps, variants and renditions, adds to one
  // total checked against the body's length.
  std::size_t kept = 0;
  for (const auto& segment : playlist->segments) kept += segment.uri.size();
  for (const auto& map : playlist->maps) kept += map.size();
  for (const auto& variant : playlist->variants)
    kept += variant.uri.size() + variant.codecs.size() + variant.audioGroup.size();
  for (const auto& rendition : playlist->audio)
    kept += rendition.uri.size() + rendition.group.size();
  if (kept > body.size()) std::abort();
  // A fixed absolute base, so that a relative reference should resolve to http(s); a result with
  // another scheme aborts, while no result passes.
  const std::string base = "https://example.com/live/index.m3u8";
  const auto check = [&](const std::string& reference) {
    const auto url = engine::ResolveHlsUri(base, reference);
    if (url && url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0) std::abort();
  };
  // A master playlist is checked only through the audio address it chooses; its segments are not
  // walked.
  if (playlist->master) {
    if (const auto choice = engine::ChooseAudio(*playlist)) check(*choice);
    return 0;
  }
  // The start must index a segment, or be 0 for an empty list: with 3 segments, 0 to 2 pass and 3
  // aborts.
  const auto start = engine::LiveStartIndex(*playlist);
  if (start > playlist->segments.size() ||
      (!playlist->segments.empty() && start == playlist->segments.size()))
    std::abort();
  for (const auto& segment : playlist->segments) {
    // Negated so that a NaN duration fails as well.
    if (!(segment.seconds >= 0)) std::abort();
    check(segment.uri);
    // A segment's map is an index into maps.
    if (segment.map && *segment.map >= playlist->maps.size()) std::abort();
  }
  for (const auto& map : playlist->maps) check(map);
  return 0;
}
