/*
 * Tests of play, stop, volume, mute, the watchdog timer and the level meters, with the window
 * driven against the fake engine. SetUp gives the player a station address before the window is
 * built, then clears the engine log. The tests call the timer slots directly, so each runs one
 * tick without waiting for the timer. Slider, Watchdog and Click find controls by object name
 * through the fixture's Control, which records a failure when a name is missing.
 */
#include <QAbstractButton>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <thread>

#include "player/Volume.h"
#include "stream/SharedState.h"
#include "tests/integration/ui/WindowFixture.h"
#include "widgets/BlockBarWidget.h"

namespace ui_test {
namespace {

class Transport : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Set before Window() so the window is created with this address already in place.
    player_->SetStationTexts({"", "http://127.0.0.1:8000/live", ""});
    Window();
    ClearCalls();
  }
  QSlider* Slider() { return Control<QSlider>("sndBar"); }
  QTimer* Watchdog() { return Control<QTimer>("TimerKontrol"); }
  void Click(const char* button) { Control<QAbstractButton>(button)->click(); }
};

TEST_F(Transport, PlayRestartsOnTheSameAddressAndSwitchesTheWatchdogOn) {
  Click("btnDur");
  EXPECT_FALSE(Watchdog()->isActive());
  EXPECT_EQ(Calls(), std::vector<std::string>{"Stop"});
  ClearCalls();
  Click("btnPlay");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Stop", "Start", "GetVolume", "SetVolume(1)"}));
  EXPECT_TRUE(Watchdog()->isActive());
  // After a stop the watchdog starts a new period, so more than 24000 ms remain right after play.
  EXPECT_GT(Watchdog()->remainingTime(), 24000) << "a new period after a stop";
  EXPECT_TRUE(
      PumpUntil([&] { return CalledWith("StreamCreateURL(" + player_->StreamUrl() + ","); }));
}

TEST_F(Transport, PlayWhileTheWatchdogRunsKeepsItsPeriod) {
  // The 120 ms wait lets the running watchdog's remaining time fall; at most 24900 afterwards
  // shows that play did not restart it.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  Click("btnPlay");
  EXPECT_TRUE(Watchdog()->isActive());
  EXPECT_LE(Watchdog()->remainingTime(), 24900);
}

TEST_F(Transport, SliderFollowsTheEngineVolumeOnPlay) {
  // Pairs of engine volume and the slider position the window must derive from it; the last, a
  // negative volume, must put the slider at 0, and the loop leaves it there.
  const std::pair<float, int> table[] = {{0.125f, 12}, {0.135f, 14}, {0.375f, 38}, {-1.0f, 0}};
  Slider()->setValue(50);
  for (auto [volume, position] : table) {
    fake_->SetGetVolumeResult(volume);
    Click("btnPlay");
    EXPECT_EQ(Slider()->value(), position) << volume;
  }
  EXPECT_EQ(fake_->Volume(), 0.0f) << "the slider moved to 0, so the engine volume follows";
}

TEST_F(Transport, TheSliderSetsTheEngineVolumeOnRealChangesOnly) {
  Slider()->setValue(57);
  EXPECT_EQ(fake_->Volume(), player::SliderToVolume(57));
  ClearCalls();
  // The value is unchanged, so the slider emits no change and no engine call is made.
  Slider()->setValue(57);
  EXPECT_TRUE(Calls().empty());
  // The slider clamps values outside 0..100, and the clamped ends give engine volumes 1.0 and 0.0.
  Slider()->setValue(150);
  EXPECT_EQ(Slider()->value(), 100);
  EXPECT_EQ(fake_->Volume(), 1.0f);
  Slider()->setValue(-5);
  EXPECT_EQ(Slider()->value(), 0);
  EXPECT_EQ(fake_->Volume(), 0.0f);
}

TEST_F(Transport, MuteMovesTheMutedButtonIntoPlaceAndUnmuteRestoresTheSliderVolume) {
  auto* on = Control<QAbstractButton>("btnSesAcik");
  auto* off = Control<QAbstractButton>("btnSesKapali");
  Slider()->setValue(57);
  Click("btnSesAcik");
  EXPECT_EQ(off->pos(), QPoint(54, 145));
  EXPECT_FALSE(off->isHidden());
  EXPECT_TRUE(on->isHidden());
  EXPECT_EQ(fake_->Volume(), 0.0f);
  EXPECT_EQ(Slider()->value(), 57) << "mute leaves the slider";

  // While muted, moving the slider still sets the engine volume, and the muted button stays shown.
  Slider()->setValue(30);  // the sound comes back while the muted button stays
  EXPECT_EQ(fake_->Volume(), player::SliderToVolume(30));
  EXPECT_FALSE(off->isHidden());

  Click("btnSesKapali");
  EXPECT_TRUE(off->isHidden());
  EXPECT_FALSE(on->isHidden());
  EXPECT_EQ(fake_->Volume(), player::SliderToVolume(30));
}

TEST_F(Transport, WatchdogReconnectsOnlyWhatDoesNotPlay) {
  ShowWindow();
  PlayingStream();
  // One watchdog tick with a playing stream must not touch the engine.
  Window().TimerKontrolTimer();
  EXPECT_TRUE(Calls().empty());

  // A stalled stream counts as not playing, so the next tick must reconnect.
  fake_->SetActive(StreamChannel.load(), BASS_ACTIVE_STALLED);
  std::vector<std::string> callsAtPaint;
  QString textAtPaint;
  PaintSpy spy([&] {
    // Only the first paint is recorded, so the text and log are those from the moment the message
    // first appears.
    if (textAtPaint.isEmpty()) textAtPaint = Text("Label4"), callsAtPaint = Calls();
  });
  Control<QWidget>("Label4")->installEventFilter(&spy);
  Window().TimerKontrolTimer();
  Control<QWidget>("Label4")->removeEventFilter(&spy);
  EXPECT_EQ(textAtPaint, "Servis Yok");
  EXPECT_TRUE(callsAtPaint.empty()) << "on screen before the reconnection";
  const auto calls = Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"Stop", "Start", "GetVolume"}));
  EXPECT_TRUE(
      PumpUntil([&] { return CalledWith("StreamCreateURL(" + player_->StreamUrl() + ","); }));
}

TEST_F(Transport, LevelFeedPutsTheChannelLevelsIntoTheMeters) {
  auto* left = Control<widgets::BlockBarWidget>("lSol");
  auto* right = Control<widgets::BlockBarWidget>("lSag");
  // Level 0x40002000 carries 0x2000 (8192) in its low word and 0x4000 (16384) in its high word,
  // which the meters must show as left and right.
  const HSTREAM playing = PlayingStream(0x40002000);
  Window().tLevelTimer();
  EXPECT_EQ(left->Bar().Position(), 8192);
  EXPECT_EQ(right->Bar().Position(), 16384);
  EXPECT_EQ(left->Bar().FillLength(), 14);
  EXPECT_TRUE(player_->Playing()) << "the feed refreshes the player's Playing";
  // A paused stream counts as not playing: both meters drop to 0 and Playing turns false.
  fake_->SetActive(playing, BASS_ACTIVE_PAUSED);
  Window().tLevelTimer();
  EXPECT_EQ(left->Bar().Position(), 0);
  EXPECT_EQ(right->Bar().Position(), 0);
  EXPECT_FALSE(player_->Playing());
}

}  // namespace
}  // namespace ui_test
