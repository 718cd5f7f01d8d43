/*
 * Checks that IcyReader splits an ICY stream body into audio and metadata titles. Its position
 * within a block persists across Feed calls, so any chunking of the same body gives the same
 * result. ParseMetaInt turns the interval header into a count, or nothing when the value is
 * unusable.
 */
#include "engine/real/net/icy/IcyReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// A body of `metaint` audio bytes, then a block, repeated; the block's length byte counts 16s.
std::string Block(const std::string& text) {
  std::string padded = text;
  // Pads to a multiple of 16 with NULs: an 18-byte title becomes 32 bytes with length byte 2, and
  // empty text is a lone zero byte.
  padded.resize((text.size() + 15) / 16 * 16, '\0');
  return std::string(1, static_cast<char>(padded.size() / 16)) + padded;
}

struct Split {
  std::string audio;
  std::vector<std::string> titles;
};

Split SplitBody(std::size_t metaint, const std::string& body, std::size_t chunk) {
  // One reader for the whole body, so the state left by one Feed call carries into the next.
  IcyReader reader(metaint);
  Split split;
  for (std::size_t at = 0; at < body.size(); at += chunk) {
    reader.Feed(
        body.data() + at, std::min(chunk, body.size() - at),
        [&](const char* data, std::size_t size) {
          split.audio.append(data, size);
          return true;
        },
        [&](std::string text) { split.titles.push_back(std::move(text)); });
  }
  return split;
}

// Every way of cutting the body into network chunks gives the same audio and titles.
TEST(IcyReader, SeparatesAudioFromMetadataWhateverTheChunking) {
  // With metaint 4 there are four audio bytes between blocks; the third block's text stops at its
  // NUL, and the junk after it is dropped.
  const std::string body = "abcd" + Block("StreamTitle='One';") + "efgh" + Block("") + "ijkl" +
                           Block(std::string("StreamTitle='Two';\0junk", 23)) + "mn";
  for (std::size_t chunk : {1u, 2u, 3u, 5u, 7u, 64u}) {
    const auto split = SplitBody(4, body, chunk);
    EXPECT_EQ(split.audio, "abcdefghijklmn") << "chunk " << chunk;
    EXPECT_EQ(split.titles, (std::vector<std::string>{"StreamTitle='One';", "StreamTitle='Two';"}))
        << "chunk " << chunk;
  }
}

TEST(IcyReader, ABlockOfNulsIsNoTitle) {
  // Length byte 1 means sixteen bytes of metadata, all NUL, which gives no title.
  const auto split = SplitBody(2, "ab" + std::string(1, '\1') + std::string(16, '\0') + "cd", 64);
  EXPECT_EQ(split.audio, "abcd");
  EXPECT_TRUE(split.titles.empty());
}

TEST(IcyReader, WithoutMetaIntEverythingIsAudio) {
  // With metaint 0 even the leading length byte counts as audio: all 17 bytes pass through.
  const auto split = SplitBody(0, std::string("\x01StreamTitle='x';", 17), 4);
  EXPECT_EQ(split.audio.size(), 17u);
  EXPECT_TRUE(split.titles.empty());
}

TEST(IcyReader, StopsWhenTheAudioSinkRefuses) {
  IcyReader reader(4);
  int calls = 0;
  // The sink refuses its first call, so Feed returns false and delivers nothing after "abcd".
  EXPECT_FALSE(reader.Feed(
      "abcdefgh", 8, [&](const char*, std::size_t) { return ++calls < 1; }, [](std::string) {}));
  EXPECT_EQ(calls, 1);
}

TEST(IcyReader, MetaIntHeaderValues) {
  struct Case {
    std::optional<std::string> value;
    std::optional<std::size_t> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"0", std::nullopt},
      {"-16000", std::nullopt},
      {"abc", std::nullopt},
      {"16000x", std::nullopt},
      {"99999999999", std::nullopt},
      {"16000", 16000u},
      {"1", 1u},
  };
  // Only a whole positive decimal in range is accepted: zero, a sign, letters, trailing characters
  // and an overlong number all give nothing.
  for (const auto& c : cases) EXPECT_EQ(ParseMetaInt(c.value), c.expected) << c.value.value_or("-");
}

}  // namespace
}  // namespace engine
