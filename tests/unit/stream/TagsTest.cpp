// Tag block walking, title, format and bitrate readers, and the engine callbacks.
#include <gtest/gtest.h>

#include "StreamFixture.h"
#include "stream/SharedState.h"
#include "stream/Tags.h"

namespace stream_test {
namespace {

using namespace std::string_literals;
using Strings = std::vector<std::string>;

// Fixture for the readers of the current stream. StreamBitrate, StreamFormatName and
// ReadStreamTitle take no handle, so each helper queues a scripted creation on the fake engine and
// publishes the result through the shared StreamChannel and IsWmaStream.
class TagsTest : public StreamTest {
 protected:
  // Opens a scripted stream and makes it the current one.
  HSTREAM Open(engine::FakeEngine::Creation creation, bool wma = false) {
    // Queued first, so that the create call on the next line returns this scripted stream.
    engine_->QueueCreation(std::move(creation));
    const HSTREAM handle = BASS_StreamCreateURL("http://x", 0, 0, nullptr, nullptr);
    // Storing the handle makes it the current stream. Each Open replaces the previous one, so a
    // loop of cases inside one test needs no reset.
    StreamChannel.store(handle);
    // The flag is stored on every Open, so a later non-WMA case clears the flag left by an earlier
    // WMA one.
    IsWmaStream.store(wma);
    return handle;
  }
  // A creation with handle 7 whose channel type, byte rate and info success are scripted. The
  // default byte rate of 176 is the fallback value that appears in the bitrate expectations.
  engine::FakeEngine::Creation WithInfo(DWORD ctype, QWORD bytesPerMs = 176, bool infoOk = true,
                                        std::map<DWORD, std::string> tags = {}) {
    auto creation = StreamWith(7, std::move(tags));
    creation.script.info.ctype = ctype;
    creation.script.bytesPerMs = bytesPerMs;
    creation.script.infoOk = infoOk;
    return creation;
  }
};

// An empty entry or the end of the string ends the series. A block the engine cut short still
// yields its last entry, and nothing past the string's length is read.
TEST(SeriesEntriesTest, WalksASeriesWithoutReadingPastTheBlock) {
  struct Case {
    std::string block;
    Strings entries;
  };
  // The s suffix keeps the embedded NULs. A plain literal would end at the first one, and no case
  // would reach past it.
  const Case cases[] = {
      {"a=1\0b=2\0\0"s, {"a=1", "b=2"}},
      {"a=1\0\0ignored\0\0"s, {"a=1"}},  // the empty entry ends the series
      {"a=1\0b=2"s, {"a=1", "b=2"}},     // cut short by the engine: no terminators
      {"a=1\0"s, {"a=1"}},
      {""s, {}},
      {"\0"s, {}},
  };
  for (const auto& c : cases) {
    Strings got;
    // Each entry is turned into a std::string so that the comparison is by content.
    for (auto entry : engine::SeriesEntries(c.block)) got.emplace_back(entry);
    EXPECT_EQ(got, c.entries) << testing::PrintToString(c.block);
  }
}

// The result is nullopt only when the exact name "StreamTitle=" is missing. Otherwise the title
// runs from after the opening quote to one character before the first ';' in the whole text,
// dropping what is taken as the closing quote. For example, "Artist - Song';" gives "Artist -
// Song". A text with no ';', or with its first ';' before the title's start, gives "".
TEST(ShoutcastTitleTest, TakesWhatStandsBetweenTheQuotes) {
  struct Case {
    std::string meta;
    std::optional<std::string> title;
  };
  const Case cases[] = {
      {"StreamTitle='Artist - Song';StreamUrl='';", "Artist - Song"},
      {"StreamTitle='';", ""},
      {"StreamTitle='Rock; Roll';", "Roc"},    // cut one before the inner ';'
      {"StreamTitle=';x';", ""},               // ';' right after the opening quote
      {"StreamTitle='no end'", ""},            // no ';' at all
      {"a=1;StreamTitle='late';", ""},         // ';' before "StreamTitle="
      {"streamtitle='lower';", std::nullopt},  // names are compared exactly
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(stream::ShoutcastTitle(c.meta), c.title) << c.meta;
}

// Only an optional sign followed by decimal digits is read. Blanks, suffixes, separators and hex
// prefixes give 0, and so does any value outside int32. The edges 2147483647 and INT32_MIN are
// kept, and one step past either gives 0. A result of 0 therefore means either a real zero or a
// rejected text.
TEST(WholeNumberTest, SignAndDigitsOnly) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"128", 128},
      {"+128", 128},
      {"-5", -5},
      {"007", 7},
      {"", 0},
      {"+", 0},
      {"-", 0},
      {"12a", 0},
      {"1,5", 0},
      {"128 kbps", 0},
      {" 12", 0},
      {"0x80", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", INT32_MIN},
      {"-2147483649", 0},
      {"99999999999999999999999", 0},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(stream::WholeNumber(input), expected) << input;
}

// With no separator, both halves are the whole text. TextAfter caps its result at 255 characters,
// so the 300-character value comes back cut.
TEST(TextBeforeAfterTest, SplitAtTheFirstSeparator) {
  EXPECT_EQ(stream::TextBefore("icy-br:128:x", ':'), "icy-br");
  EXPECT_EQ(stream::TextAfter("icy-br:128:x", ':'), "128:x");
  EXPECT_EQ(stream::TextBefore("no colon", ':'), "no colon");
  EXPECT_EQ(stream::TextAfter("no colon", ':'), "no colon");
  EXPECT_EQ(stream::TextAfter(":", ':'), "");
  EXPECT_EQ(stream::TextAfter("k:" + std::string(300, 'v'), ':'), std::string(255, 'v'));
}

// Blanks around the value are trimmed before the number is read, since WholeNumber itself rejects
// them. Within an ICY block the last icy-br wins; within an HTTP block the first of icy-br or
// ice-bitrate wins. A header whose value is not a number gives 0, not the fallback. Only a missing
// header falls back to the byte rate.
TEST_F(TagsTest, BitrateFromHeaders) {
  struct Case {
    const char* what;
    std::map<DWORD, std::string> tags;
    std::int32_t bitrate;
  };
  const Case cases[] = {
      {"icy, blank after colon", {{BASS_TAG_ICY, "icy-br: 128\0\0"s}}, 128},
      {"icy, last wins", {{BASS_TAG_ICY, "icy-br:64\0icy-name:x\0icy-br:128\0\0"s}}, 128},
      {"http, first wins", {{BASS_TAG_HTTP, "icy-br:96\0ice-bitrate:128\0\0"s}}, 96},
      {"http, ice-bitrate", {{BASS_TAG_HTTP, "Server: x\0ice-bitrate: 320 \0\0"s}}, 320},
      {"not a number", {{BASS_TAG_ICY, "icy-br:128kbps\0\0"s}}, 0},
      {"capitals are other names", {{BASS_TAG_ICY, "ICY-BR:128\0\0"s}}, 176},
      // ICY headers without a bitrate hide the HTTP ones: the byte-rate fallback is used.
      {"icy hides http",
       {{BASS_TAG_ICY, "icy-name:x\0\0"s}, {BASS_TAG_HTTP, "icy-br:128\0\0"s}},
       176},
  };
  for (const auto& c : cases) {
    // Every case opens an MP3 stream with byte rate 176, so an expected 176 is the fallback and
    // not a header value.
    Open(WithInfo(BASS_CTYPE_STREAM_MP3, 176, true, c.tags));
    EXPECT_EQ(stream::StreamBitrate(), c.bitrate) << c.what;
  }
}

// With no bitrate header, the byte rate is used as it stands for MP3, OGG and unknown types. WMA
// types take a quarter of it, rounded half to even: 10 → 2.5 → 2, 14 → 3.5 → 4, 13 → 3.25 → 3.
// AAC, MP4 and failed channel info give 0.
TEST_F(TagsTest, BitrateFallbackByChannelType) {
  struct Case {
    DWORD ctype;
    QWORD bytesPerMs;
    bool infoOk;
    std::int32_t bitrate;
  };
  const Case cases[] = {
      {BASS_CTYPE_STREAM_MP3, 176, true, 176},
      {BASS_CTYPE_STREAM_OGG, 192, true, 192},
      {BASS_CTYPE_STREAM_WMA, 10, true, 2},      // 2.5 to the even 2
      {BASS_CTYPE_STREAM_WMA_MP3, 14, true, 4},  // 3.5 to the even 4
      {BASS_CTYPE_STREAM_WMA, 13, true, 3},      // 3.25
      {BASS_CTYPE_STREAM_AAC, 176, true, 0},
      {BASS_CTYPE_STREAM_MP4, 176, true, 0},
      {0x12345, 100, true, 100},
      {BASS_CTYPE_STREAM_MP3, 176, false, 0},
  };
  for (const auto& c : cases) {
    Open(WithInfo(c.ctype, c.bytesPerMs, c.infoOk));
    EXPECT_EQ(stream::StreamBitrate(), c.bitrate) << std::hex << c.ctype << " " << c.bytesPerMs;
  }
}

// MP1, MP2 and MP3 all read "mp3", and both WMA types read "wma". An unknown type or failed info
// gives nullptr, which callers must check.
TEST_F(TagsTest, FormatNames) {
  const std::pair<DWORD, const char*> cases[] = {
      {BASS_CTYPE_STREAM_OGG, "ogg"},
      {BASS_CTYPE_STREAM_MP1, "mp3"},
      {BASS_CTYPE_STREAM_MP2, "mp3"},
      {BASS_CTYPE_STREAM_MP3, "mp3"},
      {BASS_CTYPE_STREAM_WMA, "wma"},
      {BASS_CTYPE_STREAM_WMA_MP3, "wma"},
      {BASS_CTYPE_STREAM_AAC, "aac"},
      {BASS_CTYPE_STREAM_MP4, "mp4"},
      {0x10000, nullptr},
  };
  for (const auto& [ctype, name] : cases) {
    Open(WithInfo(ctype));
    const char* got = stream::StreamFormatName();
    // Null is mapped to "(none)" on both sides. EXPECT_EQ on two const char* would compare
    // pointers, and a std::string cannot be built from null.
    EXPECT_EQ(got ? std::string(got) : "(none)", name ? std::string(name) : "(none)");
  }
  Open(WithInfo(BASS_CTYPE_STREAM_MP3, 176, false));
  EXPECT_EQ(stream::StreamFormatName(), nullptr);
}

// An empty title is still sent, as "7:", but it leaves titleLine at the earlier title. Metadata
// without StreamTitle, or no metadata at all, sends nothing.
TEST_F(TagsTest, ReadStreamTitleSendsTheShoutcastTitle) {
  Open(StreamWith(7, {{BASS_TAG_META, "StreamTitle='Artist - Song';StreamUrl='';\0"s}}));
  stream::ReadStreamTitle(*path_);
  Open(StreamWith(8, {{BASS_TAG_META, "StreamTitle='';\0"s}}));
  stream::ReadStreamTitle(*path_);
  Open(StreamWith(9, {{BASS_TAG_META, "StreamUrl='x';\0"s}}));  // no title: nothing sent
  stream::ReadStreamTitle(*path_);
  Open(StreamWith(10));  // no metadata: nothing sent
  stream::ReadStreamTitle(*path_);
  EXPECT_EQ(statuses_, (Strings{"7:Artist - Song", "7:"}));
  EXPECT_EQ(station_.titleLine, "Artist - Song");
}

// For a WMA stream the meta sync sends the WMA metadata as status 6. The Shoutcast META block is
// passed over even though it holds a StreamTitle.
TEST_F(TagsTest, ReadStreamTitleSendsWmaMetadataWhole) {
  Open(StreamWith(7, {{BASS_TAG_WMA_META, "StreamTitle='x';caption=y\0"s},
                      {BASS_TAG_META, "StreamTitle='not this';\0"s}}),
       true);
  stream::OnMetaSync(0, 0, 0, path_);
  EXPECT_EQ(statuses_, Strings{"6:StreamTitle='x';caption=y"});
}

// Names match in lowercase only, so "Title" and "AUTHOR" are skipped. "title" goes out as 3 and
// "author" as 4, in the order of the block.
TEST_F(TagsTest, WmaChangeSendsTitleAndAuthor) {
  Open(StreamWith(7, {{BASS_TAG_WMA, "Title=no\0title=Song\0x=1\0author=Band\0AUTHOR=no\0\0"s}}),
       true);
  stream::OnWmaChangeSync(0, 0, 0, path_);
  EXPECT_EQ(statuses_, (Strings{"3:Song", "4:Band"}));
}

// Only a text passed with length 0 is sent, as status 8. A non-zero length and a null text send
// nothing, and no station event results.
TEST_F(TagsTest, DownloadStatusSendsOnlyServerTexts) {
  stream::OnDownloadStatus("ICY 200 OK", 0, path_);
  stream::OnDownloadStatus("data", 4, path_);
  stream::OnDownloadStatus(nullptr, 0, path_);
  EXPECT_EQ(statuses_, Strings{"8:ICY 200 OK"});
  EXPECT_TRUE(station_.events.empty());
}

}  // namespace
}  // namespace stream_test
