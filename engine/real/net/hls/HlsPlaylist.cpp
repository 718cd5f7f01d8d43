/*
 * Parses HLS playlist text line by line into an HlsPlaylist and picks the audio to play from a
 * master playlist. In ParseHls, a URI line becomes a variant when a STREAM-INF came before it and
 * a segment otherwise; tag lines set pending state (duration, discontinuity, current map) that the
 * next segment takes. Every kept text passes through Kept, so one over kMaxTextBytes refuses the
 * whole playlist. ChooseAudio, LiveStartIndex and ResolveHlsUri then work on the parsed result:
 * what to play, where to join a live window, and the absolute address of a URI.
 */
#include "engine/real/net/hls/HlsPlaylist.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "engine/real/tags/AsciiText.h"

namespace engine {
namespace {

constexpr double kMaxTargetSeconds = 3600;

std::string_view Body(std::string_view text) {
  // A UTF-8 byte order mark is skipped, so #EXTM3U is still found first.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

// Calls `line` for each trimmed, non-empty line until it returns false.
template <typename F>
void ForEachLine(std::string_view text, F line) {
  while (!text.empty()) {
    // CR and LF each end a line, so CRLF leaves an empty line between them, which the non-empty
    // test skips.
    const auto end = text.find_first_of("\r\n");
    const auto current = Trim(text.substr(0, end));
    if (!current.empty() && !line(current)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string_view> TagValue(std::string_view line, std::string_view tag) {
  if (!line.starts_with(tag)) return std::nullopt;
  line.remove_prefix(tag.size());
  // A bare tag such as #EXT-X-ENDLIST yields an empty value, which still tests true as an
  // optional.
  if (line.empty()) return line;
  if (line.front() != ':') return std::nullopt;  // a longer tag that starts the same
  return line.substr(1);
}

double Seconds(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `!(value >= 0)` also catches NaN; a parse failure or a negative gives 0, and values are capped
  // at an hour, so 7200 reads as 3600.
  if (error != std::errc() || !(value >= 0)) return 0;
  return std::min(value, kMaxTargetSeconds);
}

std::uint64_t Number(std::string_view text) {
  std::uint64_t value = 0;
  // Errors are ignored: text without leading digits gives 0, an overflow gives 0, and digits
  // followed by other characters give the digits' value, so "128000x" gives 128000.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The value of NAME in an attribute list (NAME=VALUE,NAME="quoted, text",...), unquoted.
std::optional<std::string_view> Attribute(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const auto eq = list.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto key = Trim(list.substr(0, eq));
    list.remove_prefix(eq + 1);
    std::string_view value;
    // A quoted value runs to the next quote, commas included; anything between its closing quote
    // and the next comma is dropped, and an unclosed quote ends the search with nothing.
    if (list.starts_with('"')) {
      const auto close = list.find('"', 1);
      if (close == std::string_view::npos) return std::nullopt;
      value = list.substr(1, close - 1);
      list.remove_prefix(close + 1);
      const auto comma = list.find(',');
      list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    } else {
      const auto comma = list.find(',');
      value = Trim(list.substr(0, comma));
      list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    }
    // Keys are trimmed and compared exactly, so the match is case-sensitive and the first key of
    // that name wins.
    if (key == name) return value;
  }
  return std::nullopt;
}

// A live window longer than the most segments kept loses its oldest ones, not its live edge.
// Trimmed once there are more than `threshold`, so that while reading (with twice the limit)
// each segment is moved at most once.
void KeepNewest(std::vector<HlsSegment>& segments, std::size_t threshold) {
  if (segments.size() <= threshold) return;
  // Cut to kMaxEntries, not to threshold: with threshold 20000 the 20001st segment leaves the
  // 10000 newest, so the next cut is 10001 pushes away.
  segments.erase(segments.begin(),
                 segments.end() - static_cast<std::ptrdiff_t>(HlsPlaylist::kMaxEntries));
}

// A text the playlist keeps; nullopt when it is longer than any server writes one.
std::optional<std::string> Kept(std::string_view text) {
  if (text.size() > HlsPlaylist::kMaxTextBytes) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> AttributeText(std::string_view list, std::string_view name) {
  // An absent attribute reads as empty text, which is kept; only an overlong one gives nullopt.
  return Kept(Attribute(list, name).value_or(""));
}

bool AnyCodecStartsWith(std::string_view codecs, std::initializer_list<std::string_view> kinds) {
  while (!codecs.empty()) {
    const auto comma = codecs.find(',');
    const auto codec = Trim(codecs.substr(0, comma));
    for (auto kind : kinds) {
      // A prefix test without case, so "mp4a.40.2" matches "mp4a" and "AVC1.64001f" matches "avc".
      if (StartsWithNoCase(codec, kind)) return true;
    }
    codecs.remove_prefix(comma == std::string_view::npos ? codecs.size() : comma + 1);
  }
  return false;
}

bool HasVideoCodec(std::string_view codecs) {
  return AnyCodecStartsWith(codecs,
                            {"avc", "hvc", "hev", "vp8", "vp9", "vp09", "av01", "dvh", "mp4v"});
}

// AAC and MP3 (mp4a.*), AC-3, E-AC-3, Opus and FLAC: what our FFmpeg build decodes.
bool PlayableAudio(const HlsVariant& variant) {
  return variant.codecs.empty() ||
         AnyCodecStartsWith(variant.codecs, {"mp4a", "mp3", "ac-3", "ec-3", "opus", "flac"});
}

// False when the line holds a text too long to keep.
bool ReadMasterTag(std::string_view line, HlsPlaylist& list, bool& variantNext,
                   HlsVariant& variant) {
  if (auto attrs = TagValue(line, "#EXT-X-STREAM-INF")) {
    auto codecs = AttributeText(*attrs, "CODECS");
    auto group = AttributeText(*attrs, "AUDIO");
    // An overlong CODECS or AUDIO refuses the whole playlist through the false return.
    if (!codecs || !group) return false;
    // Reset so nothing from an earlier STREAM-INF whose URI line never came carries over;
    // variantNext tells ParseHls that the next URI line belongs to this variant.
    variant = {};
    variant.bandwidth = Number(Attribute(*attrs, "BANDWIDTH").value_or(""));
    variant.codecs = std::move(*codecs);
    variant.audioGroup = std::move(*group);
    // A RESOLUTION attribute marks video even when CODECS names none.
    variant.hasVideo = HasVideoCodec(variant.codecs) || Attribute(*attrs, "RESOLUTION");
    variantNext = true;
  } else if (auto media = TagValue(line, "#EXT-X-MEDIA")) {
    // Renditions other than audio are skipped without checking their texts.
    if (Attribute(*media, "TYPE").value_or("") != "AUDIO") return true;
    auto uri = AttributeText(*media, "URI");
    auto group = AttributeText(*media, "GROUP-ID");
    if (!uri || !group) return false;
    // Past kMaxEntries further renditions are dropped rather than refusing the playlist.
    if (list.audio.size() < HlsPlaylist::kMaxEntries)
      list.audio.push_back(
          {std::move(*uri), std::move(*group), Attribute(*media, "DEFAULT").value_or("") == "YES"});
  }
  return true;
}

// The default rendition with its own playlist in `group`, else the first such one.
const HlsRendition* RenditionOf(const HlsPlaylist& master, std::string_view group) {
  const HlsRendition* found = nullptr;
  if (group.empty()) return found;
  for (const auto& rendition : master.audio) {
    // A rendition without a URI carries its audio in the variants and cannot be chosen here.
    if (rendition.group != group || rendition.uri.empty()) continue;
    if (rendition.isDefault) return &rendition;
    if (!found) found = &rendition;
  }
  return found;
}

}  // namespace

bool LooksLikeHls(std::string_view body) {
  body = Body(body);
  if (!body.starts_with("#EXTM3U")) return false;
  bool found = false;
  // Only the first kMaxPlaylistBytes are looked at, and the search stops at the first EXT-X- line.
  ForEachLine(body.substr(0, HlsPlaylist::kMaxPlaylistBytes), [&](std::string_view line) {
    found = line.starts_with("#EXT-X-");
    return !found;
  });
  return found;
}

bool IsHlsContentType(std::string_view contentType) {
  // Parameters after ';', such as a charset, are dropped and the type is compared without case.
  const auto type = Trim(contentType.substr(0, contentType.find(';')));
  for (const char* known : {"application/vnd.apple.mpegurl", "application/x-mpegurl",
                            "audio/mpegurl", "audio/x-mpegurl"}) {
    if (EqualsNoCase(type, known)) return true;
  }
  return false;
}

std::string_view HlsPlaylist::MapOf(const HlsSegment& segment) const {
  if (!segment.map || *segment.map >= maps.size()) return {};
  return maps[*segment.map];
}

std::optional<HlsPlaylist> ParseHls(std::string_view body) {
  body = Body(body);
  if (body.size() > HlsPlaylist::kMaxPlaylistBytes || !body.starts_with("#EXTM3U"))
    return std::nullopt;
  HlsPlaylist list;
  bool variantNext = false;
  HlsVariant variant;
  double segmentSeconds = 0;
  bool discontinuity = false;
  // Index into list.maps of the latest EXT-X-MAP; once set it applies to every later segment.
  std::optional<std::size_t> map;
  std::uint64_t segmentsRead = 0;
  bool tooLong = false;
  const auto refuse = [&] {
    tooLong = true;
    return false;
  };
  ForEachLine(body, [&](std::string_view line) {
    if (line.front() != '#') {
      auto uri = Kept(line);
      if (!uri) return refuse();
      if (variantNext) {
        variant.uri = std::move(*uri);
        list.variants.push_back(std::move(variant));
        variantNext = false;
      } else {
        // Sequence numbers count from the media sequence read before the first segment: with
        // MEDIA-SEQUENCE 500 the third segment gets 502.
        list.segments.push_back({list.mediaSequence + segmentsRead++, segmentSeconds,
                                 std::move(*uri), map, discontinuity});
        segmentSeconds = 0;
        discontinuity = false;
        KeepNewest(list.segments, 2 * HlsPlaylist::kMaxEntries);
      }
      // Reading stops once kMaxEntries variants are in; segments never stop it, since KeepNewest
      // trims them.
      return list.variants.size() < HlsPlaylist::kMaxEntries;
    }
    if (auto value = TagValue(line, "#EXTINF")) {
      // The duration is the text before the title comma: "#EXTINF:9.96,Title" gives 9.96.
      segmentSeconds = Seconds(value->substr(0, value->find(',')));
    } else if (auto target = TagValue(line, "#EXT-X-TARGETDURATION")) {
      list.targetSeconds = Seconds(*target);
    } else if (auto sequence = TagValue(line, "#EXT-X-MEDIA-SEQUENCE")) {
      // A MEDIA-SEQUENCE after segments were read is ignored, since the numbers already given rest
      // on the first one.
      if (segmentsRead == 0) list.mediaSequence = Number(*sequence);
    } else if (TagValue(line, "#EXT-X-DISCONTINUITY")) {
      discontinuity = true;
    } else if (TagValue(line, "#EXT-X-ENDLIST")) {
      list.ended = true;
    } else if (auto key = TagValue(line, "#EXT-X-KEY")) {
      // A KEY without METHOD counts as NONE.
      if (Attribute(*key, "METHOD").value_or("NONE") != "NONE") list.encrypted = true;
    } else if (auto attrs = TagValue(line, "#EXT-X-MAP")) {
      auto uri = AttributeText(*attrs, "URI");
      if (!uri) return refuse();
      // Only a change from the last map adds an entry, so a map repeated before each segment is
      // stored once.
      if (list.maps.empty() || list.maps.back() != *uri) list.maps.push_back(std::move(*uri));
      map = list.maps.size() - 1;
    } else if (!ReadMasterTag(line, list, variantNext, variant)) {
      return refuse();
    }
    return true;
  });
  if (tooLong) return std::nullopt;
  // The final cut to kMaxEntries; while reading, up to twice that may be held.
  KeepNewest(list.segments, HlsPlaylist::kMaxEntries);
  list.master = !list.variants.empty();
  if (list.master) return list;
  // A media playlist without a positive TARGETDURATION takes its longest segment: segments of 6,
  // 9.5 and 4 s give 9.5.
  if (list.targetSeconds <= 0) {
    for (const auto& segment : list.segments)
      list.targetSeconds = std::max(list.targetSeconds, segment.seconds);
  }
  // Still zero means no usable duration, as in a media playlist with no segments, which is
  // refused.
  if (list.targetSeconds <= 0) return std::nullopt;
  return list;
}

std::optional<std::string> ChooseAudio(const HlsPlaylist& master) {
  // A radio wants no pictures: the best audio-only variant first.
  const HlsVariant* best = nullptr;
  for (const auto& variant : master.variants) {
    if (!variant.hasVideo && PlayableAudio(variant) &&
        (!best || variant.bandwidth > best->bandwidth))
      best = &variant;
  }
  if (best) {
    // The best variant's audio group wins when it has a rendition with its own playlist.
    if (const auto* rendition = RenditionOf(master, best->audioGroup)) return rendition->uri;
    return best->uri;
  }
  // Then the separate audio of the richest video variant.
  const HlsVariant* richest = nullptr;
  for (const auto& variant : master.variants) {
    // Here any variant with a separate audio rendition counts, video or not, and its codecs are
    // not checked.
    if (RenditionOf(master, variant.audioGroup) &&
        (!richest || variant.bandwidth > richest->bandwidth))
      richest = &variant;
  }
  // RenditionOf is asked again for the same group, so it cannot be null here.
  if (richest) return RenditionOf(master, richest->audioGroup)->uri;
  // Last, audio muxed with video: the video costs bandwidth and the sound is alike, so the
  // cheapest variant.
  const HlsVariant* cheapest = nullptr;
  for (const auto& variant : master.variants) {
    if (PlayableAudio(variant) && (!cheapest || variant.bandwidth < cheapest->bandwidth))
      cheapest = &variant;
  }
  if (cheapest) return cheapest->uri;
  return std::nullopt;
}

std::size_t LiveStartIndex(const HlsPlaylist& media) {
  if (media.ended) return 0;
  std::size_t index = media.segments.size();
  double behind = 0;
  // Counts back from the live edge until three target durations are covered: with target 6 and 6 s
  // segments it stops three segments before the end; a segment without a duration counts as the
  // target.
  while (index > 0 && behind < 3 * media.targetSeconds) {
    --index;
    behind +=
        media.segments[index].seconds > 0 ? media.segments[index].seconds : media.targetSeconds;
  }
  return index;
}

std::optional<std::string> ResolveHlsUri(const std::string& base, std::string_view reference) {
  // An embedded NUL would cut the C string handed to curl, so such a reference is refused.
  if (reference.find('\0') != std::string_view::npos) return std::nullopt;
  CURLU* url = curl_url();
  if (!url) return std::nullopt;
  std::optional<std::string> result;
  const std::string target(reference);
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK) {
    char* out = nullptr;
    if (curl_url_get(url, CURLUPART_URL, &out, 0) == CURLUE_OK &&
        (StartsWithNoCase(out, "http://") || StartsWithNoCase(out, "https://")))
      result = out;
    curl_free(out);
  }
  curl_url_cleanup(url);
  return result;
}

}  // namespace engine
