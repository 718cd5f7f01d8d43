/*
 * Tests the media-controls bus interface against the shown player window. A table-driven test
 * checks how TrackOf splits a title line into title, artist and album. The MediaControls fixture
 * builds the controls with no service name taken, finds its PlayerAdaptor and RootAdaptor
 * children, and calls them directly. Status feeds a status message through the player's status
 * path as a worker would. The tests then check four things: volume against the slider, play, pause
 * and stop acting as the window's buttons, track ids in the metadata, and the rate at which a
 * storm of titles reaches the bus.
 */
#include <QAbstractButton>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QSlider>
#include <chrono>
#include <memory>

#include "mpris/Adaptors.h"
#include "mpris/ChangePacer.h"
#include "mpris/MediaControls.h"
#include "mpris/Track.h"
#include "stream/SharedState.h"
#include "stream/StatusPath.h"
#include "tests/integration/ui/WindowFixture.h"

namespace ui_test {
namespace {

// The title is always the whole line. The artist is the text before the first " - ", or the
// station when there is no dash. The album is the station.
TEST(Track, TitleArtistAndAlbumAsShown) {
  struct Case {
    const char* titleLine;
    const char* station;
    QString title;
    QStringList artist;
    QString album;
  };
  // An empty title line shows this slogan, and the test expects it as the title.
  const QString slogan = QString::fromUtf8("Kelvo Fm Türkiye 105.0");
  const Case cases[] = {
      {"Tom & Jerry - Song - Live", "Radyo", "Tom & Jerry - Song - Live", {"Tom & Jerry"}, "Radyo"},
      {"Only a title", "Radyo", "Only a title", {"Radyo"}, "Radyo"},
      {"", "KELVO FM", slogan, {"KELVO FM"}, "KELVO FM"},  // nothing shown yet: the slogan
      {" - leading dash", "", " - leading dash", {}, ""},  // no artist before the dash
      {"\xDE"
       "ark\xFD - G\xF6n\xFCl",
       "R\xFCzgar",
       QString::fromUtf8("Şarkı - Gönül"),
       {QString::fromUtf8("Şarkı")},
       QString::fromUtf8("Rüzgar")},  // code page 1254
      {"\xC5\x9E"
       "ark\xC4\xB1 - X",
       "",
       QString::fromUtf8("Şarkı - X"),
       {QString::fromUtf8("Şarkı")},
       ""},  // UTF-8
  };
  for (const Case& c : cases) {
    // Each failing expectation prints the case's title line so the row can be found.
    const mpris::Track track = mpris::TrackOf(c.titleLine, c.station);
    EXPECT_EQ(track.title, c.title) << c.titleLine;
    EXPECT_EQ(track.artist, c.artist) << c.titleLine;
    EXPECT_EQ(track.album, c.album) << c.titleLine;
  }
}

class MediaControls : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowWindow();
    // The two callbacks raise the window and click its close button; RootAdaptor's Raise and Quit
    // reach the window through them.
    controls_ = std::make_unique<mpris::MediaControls>(
        *player_,
        mpris::Application{"Ovanta Ziviv Odo", "talvoranest", [this] { Window().Raise(); },
                           [this] { Window().btnKapatClick(); }});
    adaptor_ = controls_->findChild<mpris::PlayerAdaptor*>();
    root_ = controls_->findChild<mpris::RootAdaptor*>();
    ASSERT_NE(adaptor_, nullptr);
    ASSERT_NE(root_, nullptr);
    // Emptied after setup, so Calls() in each test holds only the engine calls the test itself
    // caused.
    ClearCalls();
  }
  void TearDown() override {
    controls_.reset();
    WindowTest::TearDown();
  }
  bool Status(std::uint32_t code, const char* text) {
    // kAnyGeneration lets the status through whatever worker is current; the result tells whether
    // the path took it.
    return player_->StatusPath().SendStatus(stream::kAnyGeneration, {code, 0, text});
  }

  std::unique_ptr<mpris::MediaControls> controls_;
  mpris::PlayerAdaptor* adaptor_ = nullptr;
  mpris::RootAdaptor* root_ = nullptr;
};

TEST_F(MediaControls, NoBusNoNameAndTheWindowRunsAsBefore) {
  EXPECT_EQ(controls_->ServiceName(), "");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(root_->Identity(), "Ovanta Ziviv Odo");
  EXPECT_EQ(root_->DesktopEntry(), "talvoranest");
  EXPECT_FALSE(root_->HasTrackList());
}

TEST_F(MediaControls, VolumeMovesTheSliderWhoseHandlerSetsTheEngine) {
  // The slider runs 0..100 against a volume of 0..1. So 0.5 gives 50, 7.0 is held at 100, and 25
  // reads back as 0.25.
  auto* slider = Control<QSlider>("sndBar");
  int handled = 0;
  // Counting valueChanged shows the adaptor moves the slider, so the slider's own handler makes
  // the single SetVolume call.
  QObject::connect(slider, &QSlider::valueChanged, [&] { ++handled; });
  adaptor_->SetVolume(0.5);
  EXPECT_EQ(slider->value(), 50);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetVolume(0.5)"});
  adaptor_->SetVolume(7.0);
  EXPECT_EQ(slider->value(), 100) << "held within 0..1";
  slider->setValue(25);
  EXPECT_DOUBLE_EQ(adaptor_->Volume(), 0.25) << "and back from the slider";
}

TEST_F(MediaControls, StopPauseAndPlayPauseActAsTheButtons) {
  auto* watchdog = Control<QTimer>("TimerKontrol");
  PlayingStream();
  // Refreshed so the adaptor reports Playing before the first PlayPause.
  player_->RefreshPlaying();
  EXPECT_EQ(adaptor_->PlaybackStatus(), "Playing");
  // While playing, PlayPause only stops: one Stop call, and the watchdog timer ends.
  adaptor_->PlayPause();
  EXPECT_EQ(Calls(), std::vector<std::string>{"Stop"});
  EXPECT_FALSE(watchdog->isActive());
  EXPECT_EQ(adaptor_->PlaybackStatus(), "Stopped");
  ClearCalls();
  // While stopped, PlayPause plays again: the watchdog restarts, and the engine first gets a Stop
  // before reconnecting.
  adaptor_->PlayPause();
  EXPECT_TRUE(watchdog->isActive());
  EXPECT_EQ(Calls().front(), "Stop") << "play restarts on the same address";
  ClearCalls();
  adaptor_->Pause();
  EXPECT_EQ(Calls(), std::vector<std::string>{"Stop"}) << "a live stream has no pause";
  EXPECT_FALSE(watchdog->isActive());
}

TEST_F(MediaControls, MetadataFollowsTheTitleWithANewTrackIdEachTime) {
  const auto trackId = [&] {
    // The track id is a D-Bus object path, read out of the metadata map.
    return adaptor_->Metadata().value("mpris:trackid").value<QDBusObjectPath>().path();
  };
  ASSERT_TRUE(Status(STATUS_TITLE, "Artist - One"));
  const QString first = trackId();
  EXPECT_TRUE(first.startsWith("/")) << first.toStdString();
  EXPECT_EQ(adaptor_->Metadata().value("xesam:title").toString(), "Artist - One");
  EXPECT_EQ(adaptor_->Metadata().value("xesam:artist").toStringList(), QStringList{"Artist"});
  EXPECT_EQ(adaptor_->Metadata().value("xesam:album").toString(), "KELVO FM");
  // Repeating the title keeps the id; only a different title makes a new one.
  ASSERT_TRUE(Status(STATUS_TITLE, "Artist - One"));
  EXPECT_EQ(trackId(), first) << "the same title is the same track";
  ASSERT_TRUE(Status(STATUS_TITLE, "Artist - Two"));
  EXPECT_NE(trackId(), first);
}

// What the bus would carry: each `due` of the metadata pacer is one PropertiesChanged.
TEST_F(MediaControls, ATitleStormReachesTheBusAtABoundedRateEndingWithTheLatest) {
  using std::chrono::milliseconds;
  auto* pacer = controls_->findChild<mpris::ChangePacer*>();
  ASSERT_NE(pacer, nullptr);
  // The first station's worker says nothing more once it has ended.
  ASSERT_TRUE(PumpUntil([&] { return player_->WorkerGeneration() == 0; }));
  // Records each due signal; its first argument is the metadata map that would be sent.
  QSignalSpy sent(pacer, &mpris::ChangePacer::due);
  const auto titleOf = [&](int i) { return sent.at(i).at(0).toMap().value("xesam:title"); };

  constexpr int kChanges = 100;  // the window takes some milliseconds for each
  const auto start = std::chrono::steady_clock::now();
  for (int n = 1; n <= kChanges; ++n)
    ASSERT_TRUE(Status(STATUS_TITLE, ("Storm - Song " + std::to_string(n)).c_str()));
  const auto took =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_GE(sent.count(), 1);
  EXPECT_EQ(titleOf(0), "Storm - Song 1") << "the first change after a quiet spell goes at once";

  const QString last = QStringLiteral("Storm - Song %1").arg(kChanges);
  ASSERT_TRUE(PumpUntil([&] { return titleOf(static_cast<int>(sent.count()) - 1) == last; }));
  // One at once and one per interval begun: however slow this machine ran the storm.
  const auto bound = 2 + took / mpris::MediaControls::kTitleInterval;
  EXPECT_LE(sent.count(), bound) << kChanges << " changes in " << took.count() << " ms";
  const int afterStorm = static_cast<int>(sent.count());
  // Past the interval the last delivery began, and as long again.
  const auto quiet = std::chrono::steady_clock::now() + 2 * mpris::MediaControls::kTitleInterval;
  // Pumps events for two intervals; any delivery still pending would fire within this span.
  while (std::chrono::steady_clock::now() < quiet)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(sent.count(), afterStorm) << "the latest title went out once, and nothing after it";

  ASSERT_TRUE(Status(STATUS_TITLE, "Calm - Song"));
  // Checked with no pumping: after a quiet spell the change is emitted inside Status itself.
  ASSERT_EQ(sent.count(), afterStorm + 1) << "after a quiet spell a change goes at once";
  EXPECT_EQ(titleOf(afterStorm), "Calm - Song");
}

TEST_F(MediaControls, RaiseBringsBackAMinimizedWindowAndQuitCloses) {
  Window().showMinimized();
  ASSERT_TRUE(Window().isMinimized());
  // Raise runs the window's Raise callback, which must also restore a minimized window; Quit goes
  // through btnKapatClick, which leaves the window hidden.
  root_->Raise();
  EXPECT_FALSE(Window().isMinimized());
  EXPECT_TRUE(Window().isVisible());
  root_->Quit();
  EXPECT_FALSE(Window().isVisible());
}

}  // namespace
}  // namespace ui_test
