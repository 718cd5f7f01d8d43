// Reads HTTP Live Streaming playlists (RFC 8216): a master playlist names variants and audio
// renditions, a media playlist names the segments of one stream.
//
// Only what a radio needs is kept; unknown tags are ignored. Every count is bounded and every
// text is kept once, so a hostile playlist costs at most kMaxPlaylistBytes of text and
// kMaxEntries entries per list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HlsSegment {
  std::uint64_t sequence = 0;
  double seconds = 0;
  std::string uri;
  // The initialisation section (EXT-X-MAP) that applies, as an index into the playlist's maps.
  std::optional<std::size_t> map;
  bool discontinuity = false;
};

struct HlsVariant {
  std::string uri;
  std::uint64_t bandwidth = 0;
  std::string codecs;      // empty when the playlist does not say
  std::string audioGroup;  // AUDIO=
  bool hasVideo = false;   // a video codec or a resolution is named
};

struct HlsRendition {
  std::string uri;  // empty: the audio is muxed into the variants
  std::string group;
  bool isDefault = false;
};

struct HlsPlaylist {
  static constexpr std::size_t kMaxPlaylistBytes = 1024 * 1024;
  static constexpr std::size_t kMaxEntries = 10000;
  // No server writes an address or attribute this long; a playlist with a longer one is
  // refused, so no text kept from it can outgrow the playlist itself.
  static constexpr std::size_t kMaxTextBytes = 8 * 1024;

  bool master = false;
  std::vector<HlsVariant> variants;
  std::vector<HlsRendition> audio;

  double targetSeconds = 0;
  std::uint64_t mediaSequence = 0;
  bool ended = false;
  bool encrypted = false;            // an EXT-X-KEY other than METHOD=NONE
  std::vector<HlsSegment> segments;  // the newest kMaxEntries
  // Each EXT-X-MAP URI once: a map applies to every segment after it, and copying it into
  // each would multiply its length by the number of segments. Each needs a line of its own,
  // so the playlist's size bounds their number.
  std::vector<std::string> maps;

  // The URI of the initialisation section `segment` needs, empty for none.
  std::string_view MapOf(const HlsSegment& segment) const;
};

// A reply is HLS when its body is an extended M3U with EXT-X- tags; the playlist content types
// alone do not tell, since stations serve plain .m3u address lists under them too.
bool LooksLikeHls(std::string_view body);
// The content types HLS playlists are served with, which are worth a look at the body.
bool IsHlsContentType(std::string_view contentType);

// nullopt for a body that is no HLS playlist (no #EXTM3U first, too large, a text longer than
// kMaxTextBytes, or a media playlist without a usable target duration).
std::optional<HlsPlaylist> ParseHls(std::string_view body);

// The playlist to play from a master playlist: the URI, still relative; nullopt when no
// variant or rendition holds audio we decode.
std::optional<std::string> ChooseAudio(const HlsPlaylist& master);

// Where a live media playlist is joined: the index of the first segment to fetch, three target
// durations back from the live edge (the first segment of an ended playlist).
std::size_t LiveStartIndex(const HlsPlaylist& media);

// `reference` resolved against `base` (an absolute http(s) address); nullopt when either is
// no valid address or the result is not http(s).
std::optional<std::string> ResolveHlsUri(const std::string& base, std::string_view reference);

}  // namespace engine
