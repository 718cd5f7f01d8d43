#include <gtest/gtest.h>

#include "engine/real/net/mmsh/AsfHeader.h"
#include "engine/real/net/mmsh/AsfScript.h"
#include "engine/real/net/mmsh/MmshChunks.h"
#include "engine/real/net/mmsh/PaddingBudget.h"
#include "tests/unit/engine/AsfBuilder.h"

namespace enginetest {
namespace {

using engine::AsfStream;
namespace asf = engine::asf;

std::string Broadcast() {
  return Header({FileProperties(3200), StreamProperties(1, asf::kAudioMedia, 4000),
                 StreamProperties(2, asf::kAudioMedia, 12000),
                 StreamProperties(3, asf::kCommandMedia), ContentDescription("Wma Radio", "Host")});
}

TEST(AsfHeader, ReadsPacketSizeStreamsAndTexts) {
  const auto header = engine::ReadAsfHeader(Broadcast() + std::string(50, '\0'));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->packetSize, 3200u);
  ASSERT_EQ(header->streams.size(), 3u);
  EXPECT_EQ(header->streams[2].kind, AsfStream::Kind::kScript);
  ASSERT_TRUE(engine::BestAudioStream(*header));
  EXPECT_EQ(engine::BestAudioStream(*header)->number, 2);  // 96 kbit/s beats 32
  EXPECT_EQ(engine::BestAudioStream(*header)->bitrate, 96000u);
  EXPECT_EQ(header->tags, (engine::TagEntries{{"title", "Wma Radio"}, {"author", "Host"}}));
}

TEST(AsfHeader, RefusesWhatDoesNotHoldTogether) {
  const std::string good = Broadcast();
  std::string overlong = good;
  overlong.replace(30 + 16, 8, Le(1 << 20, 8));  // the first object claims more than there is
  const std::vector<std::string> bad = {
      good.substr(0, good.size() - 1),                        // cut short
      overlong,                                               //
      Header({StreamProperties(1, asf::kAudioMedia, 4000)}),  // no packet size
      Header({FileProperties(1 << 20)}),                      // absurd packet size
      std::string(64, 'x'),                                   // no header at all
  };
  for (const auto& bytes : bad) EXPECT_FALSE(engine::ReadAsfHeader(bytes)) << bytes.size();
}

TEST(AsfHeader, ReadsTheHeadersCommandsInTimeOrder) {
  const auto header = engine::ReadAsfHeader(
      Header({FileProperties(3200), ScriptCommands({"URL", "TITLE"}, {{5000, 1, "Second"},
                                                                      {0, 1, "First"},
                                                                      {100, 0, "http://x"},
                                                                      {200, 7, "no such type"}})}));
  ASSERT_TRUE(header);
  std::vector<std::string> seen;
  for (const auto& command : header->scripts)
    seen.push_back(std::to_string(command.timeMs) + " " + command.type + "=" + command.parameter);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"0 TITLE=First", "100 URL=http://x", "5000 TITLE=Second"}));
}

// The texts a header keeps, in bytes.
std::size_t KeptBytes(const engine::AsfHeader& header) {
  std::size_t bytes = 0;
  for (const auto& [name, value] : header.tags) bytes += name.size() + value.size();
  for (const auto& command : header.scripts)
    bytes += command.type.size() + command.parameter.size();
  return bytes;
}

// Counts and lengths are the server's: whatever they say, a header keeps at most the text it
// holds (UTF-16 becomes at most half as long again as UTF-8, a number up to 2.5 times).
TEST(AsfHeader, KeepsNoMoreTextThanItHolds) {
  const auto commands = [](std::size_t count) {
    return std::vector<HeaderCommand>(count, HeaderCommand{0, 0, ""});
  };
  std::string extended = Le(1000, 2);
  for (int i = 0; i < 1000; ++i)
    extended += Le(4, 2) + Utf16("a") + Le(0, 2) + Le(4, 2) + Utf16("v");
  const struct {
    const char* what;
    std::string object;
  } cases[] = {
      // Each command copied the type: 60 MB from a header of 130 KB.
      {"one long type for many commands",
       ScriptCommands({std::string(60000, 'T')}, commands(engine::AsfHeader::kMaxScripts))},
      {"many commands of a short type", ScriptCommands({"TITLE"}, commands(5000))},
      {"counts far beyond the bytes",
       Object(asf::kScriptCommand, std::string(16, '\0') + Le(65535, 2) + Le(65535, 2))},
      {"more descriptions than are kept", Object(asf::kExtendedContentDescription, extended)},
  };
  for (const auto& c : cases) {
    const std::string bytes = Header({FileProperties(3200), c.object});
    const auto header = engine::ReadAsfHeader(bytes);
    ASSERT_TRUE(header) << c.what;
    EXPECT_LE(KeptBytes(*header), bytes.size() * 5 / 2) << c.what;
    EXPECT_LE(header->scripts.size(), engine::AsfHeader::kMaxScripts) << c.what;
  }
}

TEST(AsfHeader, Utf16TextsBecomeUtf8) {
  EXPECT_EQ(engine::Utf16ToUtf8(std::string("\x2d\x01\x3d\xd8\xb5\xdc\0\0z\0", 10)),
            "\xc4\xad\xf0\x9f\x92\xb5");  // stops at the NUL
  EXPECT_EQ(engine::Utf16ToUtf8(std::string("\x00\xd8z\0", 4)), "\xef\xbf\xbdz");
}

TEST(MmshChunks, SplitsInAnyPiecesAndSkipsUnknownTypes) {
  const std::string body = Chunk('H', "head") + "$M" + Le(3, 2) + "xyz" + Chunk('D', "packet") +
                           Chunk('C', "") + Chunk('E', "");
  for (std::size_t piece : {1u, 3u, 1000u}) {
    engine::MmshChunks chunks;
    std::string seen;
    for (std::size_t at = 0; at < body.size(); at += piece) {
      ASSERT_TRUE(chunks.Feed(body.data() + at, std::min(piece, body.size() - at),
                              [&](engine::MmshChunks::Type type, std::string_view payload) {
                                seen += static_cast<char>(type);
                                seen += std::string(payload) + "|";
                                return true;
                              }));
    }
    EXPECT_EQ(seen, "Hhead|Dpacket|C|E|") << piece;
  }
}

TEST(MmshChunks, BrokenFramingStopsForGood) {
  for (const std::string& body : {std::string("HTTP/1.0 200 OK\r\n"),
                                  std::string("$D") + Le(4, 2) + "abcd"}) {  // shorter than 8
    engine::MmshChunks chunks;
    EXPECT_FALSE(chunks.Feed(body.data(), body.size(), [](auto, auto) { return true; }));
    EXPECT_TRUE(chunks.Broken());
    EXPECT_FALSE(chunks.Feed(Chunk('E', "").data(), 8, [](auto, auto) { return true; }));
  }
}

// Packets without their padding (a tenth of a packet, or nearly all of one for a title) are
// padded back; payloads too short to be packets never are, and however a server cuts them,
// the padding stays within a few times the bytes it sent.
TEST(PaddingBudget, PadsRealPacketsAndBoundsTheRest) {
  constexpr std::size_t kPacket = 3200;
  engine::PaddingBudget budget;
  EXPECT_FALSE(budget.Take(0, kPacket));
  EXPECT_FALSE(budget.Take(engine::PaddingBudget::kMinPacketBytes - 1, kPacket));
  std::uint64_t received = engine::PaddingBudget::kMinPacketBytes - 1;
  std::uint64_t padded = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::size_t payload = i % 10 == 0 ? 50 : 2884;
    EXPECT_TRUE(budget.Take(payload, kPacket)) << i;
    received += payload;
    padded += kPacket - payload;
  }
  const std::uint64_t real = padded;
  for (int i = 0; i < 1'000'000; ++i) {
    const std::size_t payload = engine::PaddingBudget::kMinPacketBytes + i % 100;
    if (budget.Take(payload, kPacket)) padded += kPacket - payload;
    received += payload;
  }
  EXPECT_GT(padded, real);  // what the real packets left of the budget is still usable
  EXPECT_LE(padded, engine::PaddingBudget::kPaddingPerByte * received + kPacket);
}

TEST(AsfScript, HandsOnWholeCommandsOfItsStreamOnly) {
  const std::string title = Utf16("TITLE") + Utf16("Song");
  engine::AsfScript script(3);
  std::vector<std::string> seen;
  const auto sink = [&](engine::ScriptCommand command) {
    seen.push_back(command.type + "=" + command.parameter);
  };
  EXPECT_TRUE(script.Packet(Packet(3, 1, 0, title.size(), title, 400), sink));
  EXPECT_TRUE(script.Packet(Packet(2, 2, 0, title.size(), title, 400), sink));  // audio
  // A sample in two fragments, and a fragment whose start was lost.
  EXPECT_TRUE(script.Packet(Packet(3, 3, 0, title.size(), title.substr(0, 7), 400), sink));
  EXPECT_TRUE(script.Packet(Packet(3, 3, 7, title.size(), title.substr(7), 400), sink));
  EXPECT_TRUE(script.Packet(Packet(3, 4, 7, title.size(), title.substr(7), 400), sink));
  EXPECT_EQ(seen, (std::vector<std::string>{"TITLE=Song", "TITLE=Song"}));
  EXPECT_FALSE(script.Packet(Packet(3, 5, 0, title.size(), title, 400).substr(0, 12), sink));
}

TEST(AsfScript, TitleCommands) {
  EXPECT_EQ(engine::TitleOf({"caption", "A"}), "A");
  EXPECT_EQ(engine::TitleOf({"TEXT", "B"}), "B");
  EXPECT_EQ(engine::TitleOf({"URL", "http://x"}), "");
}

}  // namespace
}  // namespace enginetest
