// The worker with the real engine against the local test stream server. Skips when the server,
// its audio fixtures or a working engine are missing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "../../unit/stream/StreamFixture.h"
#include "engine/bass.h"
#include "stream/SharedState.h"
#include "stream/StatusPath.h"
#include "stream/Worker.h"
#include "tests/support/Requirements.h"
#include "tests/support/ServerProcess.h"

namespace stream_test {
namespace {

using Strings = std::vector<std::string>;

// Each test starts the real engine and a local server process that serves five tone fixtures. It
// opens the status path for its recording station and records every status message as a string.
// Connect then starts the worker on a server URL whose query tells the server what names, bitrates
// and titles to send.
class RealStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TEST_SERVER)) SKIP_OR_FAIL_MISSING("no test stream server");
    if (!test_support::RunCommand({"bash", MAKE_FIXTURES, FIXTURE_DIR, "10"}))
      SKIP_OR_FAIL_MISSING("audio fixtures could not be made");
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card here; a chosen driver is kept
    engine::SetBackend(nullptr);
    // Device -1 is the engine's default device, here running at 44100 Hz. The error code goes into
    // the message.
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr))
      SKIP_OR_FAIL_MISSING("real engine not available (error " << BASS_ErrorGetCode() << ")");
    // Set only once the engine is up, so TearDown does nothing for a test that stopped earlier,
    // while path_ is still null.
    initialised_ = true;
    // The engine's network timeout, in milliseconds.
    BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 10000);
    BASS_SetConfigPtr(BASS_CONFIG_NET_AGENT, "TALVORANEST");
    const std::string fixtures = FIXTURE_DIR;
    // Built here, after the checks, because it is optional. A Port of zero means the process did
    // not start.
    server_.emplace(TEST_SERVER,
                    Strings{fixtures + "/tone.mp3", fixtures + "/tone.aac", fixtures + "/tone.ogg",
                            fixtures + "/tone.opus", fixtures + "/tone.wma"});
    if (server_->Port() == 0) SKIP_OR_FAIL_MISSING("test stream server did not start");

    // The tests read process-wide atomics such as StreamChannel and IsWmaStream directly, so
    // shared state is reset before each one.
    stream::ResetStreamState();
    path_ = &stream::StatusPath::Open(station_);
    // Describe turns each message into a string such as "3:Test Radio", a number, a colon and then
    // text. The tests compare these strings.
    path_->SetStatusTap(
        [this](const stream::StatusMessage& m) { statuses_.push_back(Describe(m)); });
  }

  void TearDown() override {
    if (!initialised_) return;
    // The stream is freed while the engine is still up, and BASS_Free comes last. The tap is
    // removed before Close, so no later message reaches a lambda that captures this test.
    BASS_StreamFree(StreamChannel.load());
    path_->SetStatusTap(nullptr);
    path_->Close();
    BASS_Free();
  }

  // Runs Qt events in slices of up to 20 ms with 5 ms sleeps, until done returns true or the
  // deadline passes. done is checked first, so a condition that is already true returns at once.
  bool PumpUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  bool Saw(const std::string& status) const {
    return std::find(statuses_.begin(), statuses_.end(), status) != statuses_.end();
  }
  // Keeps, in order, the statuses that start with "2:"; rfind from position 0 can match only at
  // the start.
  Strings Buffering() const {
    Strings passes;
    std::copy_if(statuses_.begin(), statuses_.end(), std::back_inserter(passes),
                 [](const std::string& s) { return s.rfind("2:", 0) == 0; });
    return passes;
  }
  // Stores the worker's generation in the station, then waits up to 30 s for the station to show
  // zero again. The ASSERT returns only from Connect, so the calling test goes on and its own
  // checks fail.
  void Connect(const std::string& path) {
    station_.worker = stream::StartWorker(server_->Url(path), *path_).generation;
    ASSERT_TRUE(PumpUntil([&] { return station_.worker == 0; }, 30))
        << testing::PrintToString(statuses_);
  }

  bool initialised_ = false;
  std::optional<test_support::ServerProcess> server_;
  RecordingStation station_;
  stream::StatusPath* path_ = nullptr;  // never freed, as the player's
  Strings statuses_;
};

TEST_F(RealStreamTest, ShoutcastStationFromConnectToTitleChanges) {
  // An ICY reply with name, bitrate and metaint, and two titles separated by an encoded bar.
  Connect(
      "/stream?icy=1&name=Test%20Radio&br=128&metaint=8192"
      "&titles=First%20Song%7CSecond%20Song&title_every=2");

  ASSERT_FALSE(statuses_.empty());
  EXPECT_EQ(statuses_.front(), "0");
  const Strings passes = Buffering();
  ASSERT_FALSE(passes.empty());
  // substr(2) drops the "2:" prefix; the number in the last pass must be above 75.
  EXPECT_GT(std::stoi(passes.back().substr(2)), 75);
  EXPECT_TRUE(Saw("3:Test Radio")) << testing::PrintToString(statuses_);
  EXPECT_TRUE(Saw("4:bitrate: 128"));
  EXPECT_EQ(station_.kbps, "128 kbps mp3");
  // The rate label keeps its trailing space.
  EXPECT_EQ(station_.hz, "44100 Hz Stereo ");
  EXPECT_EQ(station_.statusLine, "Test Radio");
  EXPECT_EQ(station_.stationName, "Test Radio");

  // Titles follow the server, through the engine's metadata callback.
  EXPECT_TRUE(PumpUntil([&] { return Saw("7:First Song") && Saw("7:Second Song"); }, 30))
      << testing::PrintToString(statuses_);
  // The playing state can lag behind the statuses, so it is polled for up to 10 s.
  EXPECT_TRUE(PumpUntil(
      [] { return BASS_ChannelIsActive(StreamChannel.load()) == BASS_ACTIVE_PLAYING; }, 10));
}

// A live HLS station: buffered like any other, and its ID3 titles reach the window as they
// change.
TEST_F(RealStreamTest, HlsStationBuffersPlaysAndChangesTitles) {
  Connect("/hls/live.m3u8?fmt=aac&titles=1&title_every=2");
  const Strings passes = Buffering();
  ASSERT_FALSE(passes.empty()) << testing::PrintToString(statuses_);
  EXPECT_GT(std::stoi(passes.back().substr(2)), 75);
  EXPECT_TRUE(PumpUntil(
      [&] {
        // At least three titles with this prefix, so the title changed more than once.
        return std::count_if(statuses_.begin(), statuses_.end(), [](const std::string& s) {
                 return s.rfind("7:Artist - Song ", 0) == 0;
               }) >= 3;
      },
      30))
      << testing::PrintToString(statuses_);
  EXPECT_EQ(BASS_ChannelIsActive(StreamChannel.load()), BASS_ACTIVE_PLAYING);
}

TEST_F(RealStreamTest, HttpReplyCarriesTheNameAndBitrateToo) {
  Connect("/stream?name=Plain%20Http&br=128");
  EXPECT_TRUE(Saw("3:Plain Http")) << testing::PrintToString(statuses_);
  EXPECT_EQ(station_.kbps, "128 kbps mp3");
  EXPECT_EQ(station_.statusLine, "Plain Http");
}

// Each case reconnects within the same fixture and overwrites the station's labels. The opus case
// is labelled "ogg" and decodes at 48000 Hz.
TEST_F(RealStreamTest, FormatAndRateLabelsFollowTheDecodedStream) {
  struct Case {
    const char* path;
    const char* kbps;
    const char* hz;
  };
  const Case cases[] = {
      {"/stream?fmt=aac&icy=1&br=96", "96 kbps aac", "44100 Hz Stereo "},
      {"/stream?fmt=ogg&icy=1&br=112", "112 kbps ogg", "44100 Hz Stereo "},
      {"/stream?fmt=opus&icy=1&br=96", "96 kbps ogg", "48000 Hz Stereo "},
  };
  for (const auto& c : cases) {
    Connect(c.path);
    EXPECT_EQ(station_.kbps, c.kbps) << c.path;
    EXPECT_EQ(station_.hz, c.hz) << c.path;
  }
}

// A Windows Media server: the worker takes the WMA paths; script-command titles reach the
// title line through the WMA META sync, and a header change sends the new title and author.
TEST_F(RealStreamTest, WindowsMediaStationTitlesAndHeaderChange) {
  Connect(
      "/mmsh?title=Wma%20Radio&author=Wma%20Host&scripts=Live%20Song|Next%20Song"
      "&script_every=1&change_after=40&change_title=Next%20Show");
  // The worker must have taken the WMA path for this server.
  EXPECT_TRUE(IsWmaStream.load());
  const Strings passes = Buffering();
  ASSERT_FALSE(passes.empty()) << testing::PrintToString(statuses_);
  EXPECT_GT(std::stoi(passes.back().substr(2)), 75);
  // The second script title must reach the title line.
  EXPECT_TRUE(PumpUntil([&] { return station_.titleLine == "Next Song"; }, 20))
      << testing::PrintToString(statuses_);
  EXPECT_TRUE(Saw("6:Next Song"));
  // After the header change, the new title comes as a "3:" status and the author as a "4:" status.
  EXPECT_TRUE(PumpUntil([&] { return Saw("3:Next Show") && Saw("4:Wma Host"); }, 30))
      << testing::PrintToString(statuses_);
  EXPECT_TRUE(PumpUntil(
      [] { return BASS_ChannelIsActive(StreamChannel.load()) == BASS_ACTIVE_PLAYING; }, 10));
}

TEST_F(RealStreamTest, UnreachableAddressShowsNoService) {
  // Port 1 on loopback is expected to refuse the connection. The raw URL bypasses Connect's server
  // address.
  station_.worker = stream::StartWorker("http://127.0.0.1:1/nothing", *path_).generation;
  ASSERT_TRUE(PumpUntil([&] { return station_.worker == 0; }, 30));
  // Exactly "0" then "1", with no buffering pass, and the channel stays zero.
  EXPECT_EQ(statuses_, (Strings{"0", "1"}));
  EXPECT_EQ(station_.statusLine, "Servis Yok");
  EXPECT_EQ(StreamChannel.load(), 0u);
}

}  // namespace
}  // namespace stream_test
