/*
 * Checks HLS playlist handling from end to end. LooksLikeHls tells HLS from a plain address list,
 * and ParseHls builds an HlsPlaylist or refuses the text. The parsed playlist then feeds
 * ChooseAudio for master playlists and LiveStartIndex for media playlists. ResolveHlsUri turns
 * references into absolute addresses. Several cases check the size limits: total playlist bytes,
 * text bytes per entry, and segment count. They also check that a map shared by many segments is
 * stored only once.
 */
#include "engine/real/net/hls/HlsPlaylist.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A byte-order mark and CRLF endings are tolerated. #EXTM3U must come first, and an HLS tag inside
// an address line does not count.
TEST(HlsPlaylist, RecognisesHlsButNotAPlainM3u) {
  struct Case {
    std::string body;
    bool hls;
  } cases[] = {
      {"#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6,\na.ts\n", true},
      {"\xEF\xBB\xBF#EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=1\r\nv.m3u8\r\n", true},
      // Stations serve address lists under the HLS content types too.
      {"#EXTM3U\n#EXTINF:-1,Radio\nhttp://host/stream.mp3\n", false},
      {"#EXTM3U\nhttp://host/#EXT-X-TARGETDURATION\n", false},
      {"#EXT-X-TARGETDURATION:6\n#EXTM3U\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeHls(c.body), c.hls) << c.body;
}

// Sequence numbers count up from MEDIA-SEQUENCE 1200. The map applies to every later segment, and
// the discontinuity marks only the segment after it. METHOD=NONE is not encryption, and commas
// inside an address are kept.
TEST(HlsPlaylist, ReadsALiveMediaPlaylist) {
  const auto list = ParseHls(
      "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:1200\n"
      "#EXT-X-KEY:METHOD=NONE\n#EXT-X-MAP:URI=\"init.mp4\"\n"
      "#EXTINF:3.968,Song\nseg1200.m4s\n"
      "#EXT-X-DISCONTINUITY\n#EXT-X-PROGRAM-DATE-TIME:2026-12-10T10:00:00Z\n"
      "#EXTINF:4.011,\n/abs/seg1201.m4s\n"
      "#EXTINF:4,\nhttp://cdn.example/seg1202.m4s?token=a,b\n");
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->master);
  EXPECT_FALSE(list->ended);
  EXPECT_FALSE(list->encrypted);
  EXPECT_EQ(list->targetSeconds, 4);
  ASSERT_EQ(list->segments.size(), 3u);
  EXPECT_EQ(list->segments[0].sequence, 1200u);
  EXPECT_DOUBLE_EQ(list->segments[0].seconds, 3.968);
  // MapOf looks up the segment's map instead of each segment holding its own copy of the text.
  EXPECT_EQ(list->MapOf(list->segments[0]), "init.mp4");
  EXPECT_EQ(list->MapOf(list->segments[2]), "init.mp4");
  EXPECT_FALSE(list->segments[0].discontinuity);
  EXPECT_TRUE(list->segments[1].discontinuity);
  EXPECT_EQ(list->segments[1].uri, "/abs/seg1201.m4s");
  EXPECT_FALSE(list->segments[2].discontinuity);
  EXPECT_EQ(list->segments[2].sequence, 1202u);
  EXPECT_EQ(list->segments[2].uri, "http://cdn.example/seg1202.m4s?token=a,b");
}

TEST(HlsPlaylist, EndEncryptionAndWhatIsNoPlaylist) {
  const auto ended = ParseHls(
      "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\na.aac\n"
      "#EXT-X-ENDLIST\n");
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->ended);
  const auto encrypted = ParseHls(
      "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n"
      "#EXTINF:10,\na.ts\n");
  ASSERT_TRUE(encrypted);
  // An AES-128 key still parses, so callers must check `encrypted` themselves.
  EXPECT_TRUE(encrypted->encrypted);
  // Without a target duration the longest segment stands in; without either it is no use.
  const auto untimed = ParseHls("#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:5.5,\na.ts\n");
  ASSERT_TRUE(untimed);
  EXPECT_DOUBLE_EQ(untimed->targetSeconds, 5.5);
  // Refused cases: no duration of any kind, a missing #EXTM3U first line, and text over
  // kMaxPlaylistBytes.
  EXPECT_FALSE(ParseHls("#EXTM3U\n#EXT-X-VERSION:3\na.ts\n"));
  EXPECT_FALSE(ParseHls("#EXT-X-TARGETDURATION:10\n#EXTINF:10,\na.ts\n"));
  EXPECT_FALSE(ParseHls("#EXTM3U\n#EXT-X-TARGETDURATION:5\n" +
                        std::string(HlsPlaylist::kMaxPlaylistBytes, '#')));
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The bytes of every text a parsed playlist holds.
std::size_t KeptBytes(const HlsPlaylist& list) {
  // Sums every text the parsed list keeps. If each segment held its own copy of the map, this sum
  // would far exceed the body size.
  std::size_t bytes = 0;
  for (const auto& segment : list.segments) bytes += segment.uri.size();
  for (const auto& map : list.maps) bytes += map.size();
  for (const auto& variant : list.variants)
    bytes += variant.uri.size() + variant.codecs.size() + variant.audioGroup.size();
  for (const auto& rendition : list.audio) bytes += rendition.uri.size() + rendition.group.size();
  return bytes;
}

// A map named once applies to every segment after it; copied into each, one long map line
// cost gigabytes. No playlist may keep more text than it holds.
TEST(HlsPlaylist, KeepsNoMoreTextThanItHolds) {
  // The longest allowed map must be read and stored once. A map over kMaxTextBytes refuses the
  // whole playlist, as do overlong segment addresses, codecs and group names. A DATERANGE line is
  // not read, so its length does not matter.
  const std::string head = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n";
  const std::string longest(HlsPlaylist::kMaxTextBytes, 'm');
  const std::string tooLong(HlsPlaylist::kMaxTextBytes + 1, 'm');
  struct Case {
    const char* what;
    std::string body;
    bool read;
  } cases[] = {
      {"the longest map before many segments",
       head + "#EXT-X-MAP:URI=\"" + longest + "\"\n" + Repeated("a\n", 10000), true},
      {"a map of a megabyte before many segments",
       head + "#EXT-X-MAP:URI=\"" + std::string(1000000, 'm') + "\"\n" + Repeated("a\n", 10000),
       false},
      {"a new map before every segment",
       head + Repeated("#EXT-X-MAP:URI=\"a\"\ns\n#EXT-X-MAP:URI=\"b\"\ns\n", 4000), true},
      {"a segment address too long", head + "#EXTINF:10,\n" + tooLong + "\n", false},
      {"a variant's codecs too long",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"" + tooLong + "\"\nv.m3u8\n", false},
      {"a rendition's group too long",
       "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"" + tooLong +
           "\"\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n",
       false},
      {"a long line of a tag not read", head + "#EXT-X-DATERANGE:X-A=\"" + tooLong + "\"\n", true},
  };
  for (const auto& c : cases) {
    // This keeps every body under the playlist limit, so a refusal can only come from the text
    // limit.
    ASSERT_LE(c.body.size(), HlsPlaylist::kMaxPlaylistBytes) << c.what;
    const auto list = ParseHls(c.body);
    EXPECT_EQ(list.has_value(), c.read) << c.what;
    if (list) {
      EXPECT_LE(KeptBytes(*list), c.body.size()) << c.what;
    }
  }
  const auto alternating = ParseHls(cases[2].body);
  ASSERT_TRUE(alternating);
  // 4000 repetitions of two segments give 8000 segments. The first uses map "a" and the last uses
  // map "b".
  EXPECT_EQ(alternating->MapOf(alternating->segments[0]), "a");
  EXPECT_EQ(alternating->MapOf(alternating->segments[7999]), "b");
  const auto once = ParseHls(cases[0].body);
  ASSERT_TRUE(once);
  // 10000 segments share one stored map.
  EXPECT_EQ(once->maps.size(), 1u);
  EXPECT_EQ(once->MapOf(once->segments[9999]), longest);
}

// Audio-only variants win, and among them the highest bandwidth. Codecs that cannot be decoded are
// passed over; mp4a.40.34 is accepted. With audio groups, the default rendition of the richest
// video variant's group is chosen. Audio muxed with video takes the cheapest variant, and video
// alone gives no choice.
TEST(HlsPlaylist, ChoosesTheAudioToPlay) {
  struct Case {
    const char* what;
    std::string body;
    std::optional<std::string> choice;
  } cases[] = {
      {"the highest bandwidth of audio-only variants",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.5\"\nlow.m3u8\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=320000,CODECS=\"mp4a.40.2\"\nhigh.m3u8\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=128000\nmid.m3u8\n",
       "high.m3u8"},
      {"audio-only before a richer video variant",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=2000000,CODECS=\"avc1.4d401f,mp4a.40.2\"\n"
       "video.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=96000,CODECS=\"mp4a.40.2\"\naudio.m3u8\n",
       "audio.m3u8"},
      {"a codec we do not decode is passed over",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=900000,CODECS=\"alac\"\nalac.m3u8\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=128000,CODECS=\"mp4a.40.34\"\nmp3.m3u8\n",
       "mp3.m3u8"},
      {"the default rendition of the richest video variant's audio group",
       "#EXTM3U\n"
       "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"lo\",NAME=\"en\",DEFAULT=YES,URI=\"lo/en.m3u8\"\n"
       "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"hi\",NAME=\"de\",URI=\"hi/de.m3u8\"\n"
       "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"hi\",NAME=\"en\",DEFAULT=YES,URI=\"hi/en.m3u8\"\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,AUDIO=\"lo\"\nsd.m3u8\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=5000000,RESOLUTION=1920x1080,AUDIO=\"hi\"\nhd.m3u8\n",
       "hi/en.m3u8"},
      {"the cheapest variant when the audio is muxed with video",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=5000000,RESOLUTION=1920x1080\nhd.m3u8\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nsd.m3u8\n",
       "sd.m3u8"},
      {"video without audio",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,CODECS=\"avc1.4d401f\"\nv.m3u8\n",
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto master = ParseHls(c.body);
    ASSERT_TRUE(master && master->master) << c.what;
    EXPECT_EQ(ChooseAudio(*master), c.choice) << c.what;
  }
}

TEST(HlsPlaylist, JoinsALiveStreamThreeTargetDurationsBack) {
  // Builds a playlist with a target of 4 s and `count` segments of `seconds` each, optionally
  // ended.
  const auto playlist = [](int count, double seconds, bool ended) {
    std::string body = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n";
    for (int i = 0; i < count; ++i) body += "#EXTINF:" + std::to_string(seconds) + ",\ns.ts\n";
    if (ended) body += "#EXT-X-ENDLIST\n";
    return *ParseHls(body);
  };
  // Three targets are 12 s, which at 4 s per segment is 3 segments, so 10 - 3 = 7. With 2 s
  // segments it is 6 segments, so index 4. Too few segments, an ended list or an empty one all
  // start at 0.
  EXPECT_EQ(LiveStartIndex(playlist(10, 4, false)), 7u);
  EXPECT_EQ(LiveStartIndex(playlist(10, 2, false)), 4u);  // short segments: more of them
  EXPECT_EQ(LiveStartIndex(playlist(2, 4, false)), 0u);
  EXPECT_EQ(LiveStartIndex(playlist(10, 4, true)), 0u);  // an ended one from its start
  EXPECT_EQ(LiveStartIndex(playlist(0, 4, false)), 0u);
}

// An event playlist of a day's 6 s segments holds 14,400 of them: what is kept must be the end
// of the window, where the live edge is.
TEST(HlsPlaylist, AWindowLongerThanTheLimitKeepsItsNewestSegments) {
  std::string body = "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:100\n";
  for (int i = 0; i < 14400; ++i) body += "#EXTINF:6,\ns" + std::to_string(i) + ".ts\n";
  const auto list = ParseHls(body);
  ASSERT_TRUE(list);
  // 14400 segments are trimmed to kMaxEntries, the newest 10000 (s4400 to s14399). Sequence
  // numbers still follow each segment's place in the full list: 100 + 4400 = 4500.
  ASSERT_EQ(list->segments.size(), HlsPlaylist::kMaxEntries);
  EXPECT_EQ(list->segments.front().uri, "s4400.ts");
  EXPECT_EQ(list->segments.front().sequence, 4500u);
  EXPECT_EQ(list->segments.back().uri, "s14399.ts");
  EXPECT_EQ(list->segments.back().sequence, 14499u);
}

TEST(HlsPlaylist, ResolvesAgainstThePlaylistsAddress) {
  // The base address's query does not carry over to references; ".." goes up one directory, and a
  // leading "/" goes to the host root.
  const std::string base = "https://cdn.example/live/radio/index.m3u8?token=1";
  struct Case {
    std::string reference;
    std::optional<std::string> expected;
  } cases[] = {
      {"seg42.aac", "https://cdn.example/live/radio/seg42.aac"},
      {"../other/chunk.ts?x=1", "https://cdn.example/live/other/chunk.ts?x=1"},
      {"/root.m3u8", "https://cdn.example/root.m3u8"},
      {"http://elsewhere.example/a.ts", "http://elsewhere.example/a.ts"},
      {"file:///etc/passwd", std::nullopt},
      {std::string("a\0b.ts", 6), std::nullopt},
  };
  // An absolute http address is kept as it is. A file address, or a reference with an embedded
  // NUL, yields nothing.
  for (const auto& c : cases) EXPECT_EQ(ResolveHlsUri(base, c.reference), c.expected);
}

}  // namespace
}  // namespace engine
