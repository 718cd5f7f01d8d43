/*
 * Checks how ClassifyBody chooses audio, playlist or undecided from a content type and the body's
 * first bytes. Also checks how FirstPlaylistEntry picks the first stream address out of PLS, M3U,
 * ASX or bare-address bodies.
 */
#include "engine/real/net/PlaylistAtUrl.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A type with parameters after ';' still names a playlist. Under a text type, a PLS header after
// leading spaces counts as a playlist, and so does an M3U header under an empty type.
TEST(PlaylistAtUrl, ClassifiesByContentTypeAndBody) {
  struct Case {
    const char* type;
    std::string start;
    BodyKind expected;
  } cases[] = {
      {"audio/mpeg", "\xFF\xFB\x90\x00", BodyKind::kAudio},
      {"audio/x-scpls", "anything", BodyKind::kPlaylist},
      {"audio/x-mpegurl; charset=utf-8", "", BodyKind::kPlaylist},
      {"text/plain", "  [Playlist]\nFile1=http://a/", BodyKind::kPlaylist},
      {"", "#EXTM3U\n", BodyKind::kPlaylist},
      // The same type names ASF audio and ASX playlists; the body tells them apart.
      {"video/x-ms-asf", "<ASX version=\"3.0\">", BodyKind::kPlaylist},
      {"video/x-ms-asf", std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8), BodyKind::kAudio},
      {"text/plain", "\xEF\xBB\xBFhttp://host:8000/live\r\n", BodyKind::kUndecided},
      {"text/plain", "<html><body>Not here</body>", BodyKind::kAudio},
      {"", std::string("\xFF\xF1\x50\x80\0\0", 6), BodyKind::kAudio},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyBody(c.type, c.start), c.expected) << c.start;
}

// An ASX reference with the mms scheme comes back as http, and surrounding blank lines and spaces
// are dropped. A relative line replaces the last part of the base's path. Bodies with no address,
// an empty reference or more than kMaxPlaylistBytes give nothing.
TEST(PlaylistAtUrl, FindsTheFirstStreamAddress) {
  const std::string base = "http://example.com/lists/radio.pls";
  struct Case {
    std::string body;
    bool relativeOk;
    std::optional<std::string> expected;
  } cases[] = {
      {"[playlist]\nNumberOfEntries=2\nFile1=http://a.example:8000/live\nFile2=http://b/\n", true,
       "http://a.example:8000/live"},
      {"#EXTM3U\n#EXTINF:-1,Radio\r\nhttp://c.example/stream.mp3\r\n", true,
       "http://c.example/stream.mp3"},
      {"<asx version=\"3.0\"><entry><REF HREF='mms://d.example/live'/></entry></asx>", true,
       "http://d.example/live"},
      {"\n\n  https://e.example/a.aac  \n", false, "https://e.example/a.aac"},
      {"#EXTM3U\nrelative/stream\n", true, "http://example.com/lists/relative/stream"},
      {"just some words\n", false, std::nullopt},
      {"[playlist]\nNumberOfEntries=0\n", true, std::nullopt},
      {"<asx><entry><ref href=\"\"/></entry></asx>", true, std::nullopt},
      {std::string(kMaxPlaylistBytes + 1, '#'), true, std::nullopt},
  };
  // Only the first 40 bytes of a body go into a failure message, since one body is longer than the
  // size limit.
  for (const auto& c : cases)
    EXPECT_EQ(FirstPlaylistEntry(c.body, base, c.relativeOk), c.expected) << c.body.substr(0, 40);
}

}  // namespace
}  // namespace engine
