/*
 * Tests the HLS segment reader's ID3 handling with tags assembled byte by byte, so each case
 * controls the exact sizes, versions and text encodings the parser meets. Id3TextEntries and
 * ShoutcastTitle are checked for turning a tag into entries and a title string, and Id3TagSize for
 * measuring a tag from its header. SegmentHead is fed whole segments or small chunks and must pass
 * on only the bytes after any leading tags, while keeping their first title. SniffSegment then
 * names the kind of audio from its first bytes.
 */
#include <gtest/gtest.h>

#include "engine/real/net/hls/HlsSegment.h"
#include "engine/real/tags/Id3Tag.h"

namespace engine {
namespace {

// Seven bits per byte, most significant first, so no byte has its top bit set: 128 becomes 00 00
// 01 00. Bits above the 28th are dropped.
std::string SyncSafe(std::size_t n) {
  return {static_cast<char>(n >> 21 & 0x7F), static_cast<char>(n >> 14 & 0x7F),
          static_cast<char>(n >> 7 & 0x7F), static_cast<char>(n & 0x7F)};
}

// Plain 32-bit big-endian, the frame size form used by ID3v2.3 tags.
std::string BigEndian(std::size_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16 & 0xFF),
          static_cast<char>(n >> 8 & 0xFF), static_cast<char>(n & 0xFF)};
}

// An ID3v2.<version> tag of (id, body) frames.
std::string Tag(int version, std::initializer_list<std::pair<std::string, std::string>> frames) {
  // Each frame is a four-character id, a four-byte size, two zero flag bytes, then its body.
  std::string body;
  for (const auto& [id, data] : frames)
    body += id + (version >= 4 ? SyncSafe(data.size()) : BigEndian(data.size())) +
            std::string(2, '\0') + data;
  // Header: "ID3", the version byte, a zero revision, zero flags, then the syncsafe size of the
  // frames alone, not counting these ten bytes.
  return "ID3" + std::string{static_cast<char>(version), 0, 0} + SyncSafe(body.size()) + body;
}

// A PRIV frame body, an owner string, a NUL and eight data bytes, which carries no text.
const std::string kPriv = "com.apple.streaming.transportStreamTimestamp" + std::string(1, '\0') +
                          std::string("\0\0\0\0\0\x01\x5f\x90", 8);

TEST(Id3Tag, TitleAndArtistInEveryEncoding) {
  struct Case {
    std::string tag;
    std::optional<std::string> title;
  } cases[] = {
      {Tag(4, {{"PRIV", kPriv},
               {"TIT2",
                "\x03"
                "Caf\xC3\xA9"},
               {"TPE1",
                "\x03"
                "Band"}}),
       "StreamTitle='Band - Caf\xC3\xA9';"},
      // UTF-16 with a byte-order mark, v2.3 sizes; a second value after the NUL is dropped.
      {Tag(3, {{"TIT2", std::string("\x01\xFF\xFES\0o\0n\0g\0\0\0X\0", 16)}}),
       "StreamTitle='Song';"},
      {Tag(4, {{"TIT2", std::string("\x02\0\xE9\0A", 5)}}),
       "StreamTitle='\xC3\xA9"
       "A';"},
      {Tag(4, {{"TIT2", std::string("\0Latin\xE9", 7)}}), "StreamTitle='Latin\xE9';"},
      // Timestamps alone carry no title.
      {Tag(4, {{"PRIV", kPriv}}), std::nullopt},
  };
  // The title is built as "Artist - Title" inside StreamTitle='...'; when there is no artist, only
  // the title appears.
  for (const auto& c : cases) EXPECT_EQ(ShoutcastTitle(Id3TextEntries(c.tag)), c.title);
}

// Titles wait in the ring's marks: one of each is kept, no longer than a Shoutcast block.
TEST(Id3Tag, KeepsOneTitleNoLongerThanABlock) {
  std::string frames;
  // Two thousand TIT2 frames in one tag, each two bytes long: an encoding byte and one digit.
  for (int i = 0; i < 2000; ++i)
    frames += "TIT2" + SyncSafe(2) + std::string(2, '\0') + "\x03" + std::to_string(i % 10);
  std::string longTitle = "a";
  // The title is one ASCII byte followed by 6000 bytes, so a cut at the limit could fall inside a
  // character.
  for (int i = 0; i < 2000; ++i) longTitle += "\xE2\x82\xAC";  // three bytes each
  struct Case {
    const char* what;
    std::string tag;
    TagEntries entries;
  } cases[] = {
      {"many titles in one tag",
       "ID3" + std::string{4, 0, 0} + SyncSafe(frames.size()) + frames,
       {{"title", "0"}}},
      {"an empty title before one with text",
       Tag(3, {{"TIT2", "\x03"}, {"TPE1", "\x03"}, {"TIT2", "\x03Song"}}),
       {{"title", "Song"}}},
      {"a long title cut before a character",
       Tag(4, {{"TIT2", "\x03" + longTitle}}),
       {{"title", longTitle.substr(0, 1 + (kMaxId3TextBytes - 1) / 3 * 3)}}},
  };
  // The expected cut keeps the leading byte plus whole three-byte characters: 1 + (limit - 1) / 3
  // * 3 bytes.
  for (const auto& c : cases) EXPECT_EQ(Id3TextEntries(c.tag), c.entries) << c.what;
}

TEST(Id3Tag, SizesAndDamage) {
  // Three bytes cannot hold a tag header, so the size is not yet known.
  EXPECT_EQ(Id3TagSize("ID3"), std::nullopt);  // too short to tell
  // The start already differs from "ID3", so there is no tag.
  EXPECT_EQ(Id3TagSize("\x47\x40"), 0u);
  // Size bytes 00 00 01 00 read as 128, and the ten header bytes are added.
  EXPECT_EQ(Id3TagSize(std::string("ID3\x04\0\0\0\0\x01\x00", 10)), 10u + 128u);
  // Flag 0x10 announces a footer, which adds ten more bytes.
  EXPECT_EQ(Id3TagSize(std::string("ID3\x04\0\x10\0\0\0\x05", 10)), 10u + 5u + 10u);  // footer
  // A frame that claims more than the tag holds ends the reading, and nothing is invented.
  std::string damaged = Tag(4, {{"TIT2", "\x03Whole"}});
  // Index 17 is the last byte of the first frame's size (ten header bytes, four id bytes, size
  // bytes 14 to 17), so the frame now claims 127 bytes.
  damaged[10 + 7] = 0x7F;
  EXPECT_TRUE(Id3TextEntries(damaged).empty());
  // Only the tag header and the frame id remain.
  EXPECT_TRUE(Id3TextEntries(damaged.substr(0, 14)).empty());
}

TEST(HlsSegment, LeadingTagsNeverReachTheDecoder) {
  const std::string audio = std::string("\xFF\xF1\x50\x80\x02\x1F\xFC", 7) + "adts frame bytes";
  const std::string segment =
      Tag(4, {{"PRIV", kPriv}}) + Tag(4, {{"TIT2", "\x03Two tags"}}) + audio;
  // Chunks of 1 and 7 bytes split tag headers and sizes across Feed calls.
  for (std::size_t chunk : {segment.size(), std::size_t{1}, std::size_t{7}}) {
    SegmentHead head;
    std::string out;
    const SegmentHead::Sink sink = [&](const char* data, std::size_t size) {
      out.append(data, size);
      return true;
    };
    for (std::size_t at = 0; at < segment.size(); at += chunk)
      ASSERT_TRUE(head.Feed(segment.data() + at, std::min(chunk, segment.size() - at), sink));
    // The output is checked only after Finish, so any bytes the head still holds must be out by
    // then.
    ASSERT_TRUE(head.Finish(sink));
    EXPECT_EQ(out, audio) << "chunks of " << chunk;
    // The title comes from the second tag, since the first holds only PRIV.
    EXPECT_EQ(ShoutcastTitle(head.Tags()), "StreamTitle='Two tags';");
    EXPECT_EQ(SniffSegment(out), SegmentKind::kAdts);
  }
}

TEST(HlsSegment, AStartOfManyTagsKeepsTheFirstTitle) {
  std::string segment;
  for (int i = 0; i < 2000; ++i) segment += Tag(4, {{"TIT2", "\x03Song " + std::to_string(i)}});
  segment += "\xFF\xF1 audio";
  SegmentHead head;
  const SegmentHead::Sink sink = [](const char*, std::size_t) { return true; };
  ASSERT_TRUE(head.Feed(segment.data(), segment.size(), sink));
  EXPECT_EQ(head.Tags(), (TagEntries{{"title", "Song 0"}}));
}

TEST(HlsSegment, OtherSegmentsPassUnchanged) {
  for (const std::string& segment : {std::string("\x47\x40\x11\x10", 4) + std::string(184, 'T'),
                                     std::string("ID"), std::string()}) {
    SegmentHead head;
    std::string out;
    const SegmentHead::Sink sink = [&](const char* data, std::size_t size) {
      out.append(data, size);
      return true;
    };
    ASSERT_TRUE(head.Feed(segment.data(), segment.size(), sink));
    ASSERT_TRUE(head.Finish(sink));
    EXPECT_EQ(out, segment);
    EXPECT_TRUE(head.Tags().empty());
  }
  SegmentHead huge;
  // A header declaring kMaxId3Bytes is refused at once, before any of its body arrives.
  const std::string tooLarge = "ID3" + std::string{4, 0, 0} + SyncSafe(kMaxId3Bytes);
  EXPECT_FALSE(
      huge.Feed(tooLarge.data(), tooLarge.size(), [](const char*, std::size_t) { return true; }));
}

TEST(HlsSegment, SniffsTheKindForTheDecoder) {
  struct Case {
    std::string start;
    SegmentKind kind;
  } cases[] = {
      {"\x47\x40\x00", SegmentKind::kTransportStream},
      {"\xFF\xF1\x50", SegmentKind::kAdts},
      {"\xFF\xFB\x90\x64", SegmentKind::kMpegAudio},
      {std::string("\0\0\0\x18"
                   "ftypiso6",
                   12),
       SegmentKind::kMp4},
      {"RIFF....", SegmentKind::kUnknown},
  };
  // RIFF matches none of the recognised starts, so it is unknown.
  for (const auto& c : cases) EXPECT_EQ(SniffSegment(c.start), c.kind) << c.start;
}

}  // namespace
}  // namespace engine
