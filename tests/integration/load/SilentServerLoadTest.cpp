// Play pressed again and again while the station's server takes the connection but never
// answers: each new worker ends the connection the one before it was still making, so the
// presses do not stack connections, and the window answers throughout.
#include <algorithm>
#include <fstream>
#include <iostream>

#include "stream/SharedState.h"
#include "tests/integration/load/LoadFixture.h"

namespace load_test {
namespace {

constexpr int kPresses = 30;

TEST_F(LoadTest, RepeatedPlayOnASilentServerKeepsOneConnection) {
  // Far longer than the test waits: without cancelling, every press would hold its own
  // connection until then.
  BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 120000);
  const auto playlist = playlists_ / "silent.pls";
  std::ofstream(playlist) << "[playlist]\nNumberOfEntries=1\nFile1=" << server_->Url("/hang")
                          << "\nTitle1=Silent\nLength1=-1\nVersion=2\n";
  Window().OpenStation(playlist.string());
  ASSERT_TRUE(PumpUntil([&] { return ServerConnections() == 1; }, 15));

  std::size_t peak = 0;
  for (int press = 0; press < kPresses; ++press) {
    Window().btnPlayClick();
    Pump(20);
    peak = std::max(peak, ServerConnections());
  }
  const auto one = [&] { return OpenRequests() == std::vector<std::string>{"/hang"}; };
  EXPECT_TRUE(PumpUntil(one, 20));
  std::cout << "[  figures ] " << kPresses << " presses: at most " << peak
            << " connections open at once, " << ServerConnections() << " at the end" << std::endl;
  EXPECT_EQ(OpenRequests(), std::vector<std::string>{"/hang"});
  EXPECT_NE(player_->WorkerGeneration(), 0u) << "the last worker is still connecting";
}

}  // namespace
}  // namespace load_test
