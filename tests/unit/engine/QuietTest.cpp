// How long a connection may stay quiet: from what the stream holds ahead of the listener.
#include <gtest/gtest.h>

#include <vector>

#include "engine/real/net/Quiet.h"

namespace engine {
namespace {

using std::chrono::milliseconds;

TEST(QuietLimit, IsHalfOfWhatIsBufferedWithinAFloorAndACeiling) {
  const struct {
    milliseconds ahead;
    milliseconds limit;
  } cases[] = {
      {milliseconds(0), milliseconds(1000)},     // dry: a second still, not at once
      {milliseconds(1500), milliseconds(1000)},  // a server's pause between bursts is no quiet
      {milliseconds(2500), milliseconds(1250)},  // the player's buffers, full
      {milliseconds(8000), milliseconds(4000)},
      {milliseconds(60000), milliseconds(10000)},  // a long buffer does not keep a frozen one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ahead.count());
    EXPECT_EQ(QuietLimitFor(c.ahead), c.limit);
  }
}

// The byte ring holds the network buffer's worth of the stream's bit rate when full, whatever
// that rate; the PCM ring's frames count at the output rate.
TEST(QuietLimit, BufferedAheadReadsBothRingsAtTheirRates) {
  StreamOptions options;
  options.netBufferMs = 2000;
  options.outputRate = 44100;
  for (const int kbps : {96, 128, 320}) {
    SCOPED_TRACE(kbps);
    Stream stream(1, options);
    EXPECT_EQ(BufferedAhead(stream), milliseconds(0)) << "no ring yet";
    const std::size_t capacity = stream.RingBytesFor(kbps);
    stream.ring.Reserve(capacity);
    const std::vector<char> bytes(capacity / 4);
    ASSERT_TRUE(stream.ring.Write(bytes.data(), bytes.size()));
    EXPECT_EQ(BufferedAhead(stream), milliseconds(500));
    const std::vector<std::int16_t> frames(2 * 22050);
    ASSERT_EQ(stream.pcm.Write(frames.data(), 22050), 22050u);
    EXPECT_EQ(BufferedAhead(stream), milliseconds(1000));
  }
}

}  // namespace
}  // namespace engine
