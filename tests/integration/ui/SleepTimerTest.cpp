/*
 * Drives the window's sleep timer by hand: At sets the window's clock and calls its step, so no
 * real time passes. Each test starts with a playing fake stream and the slider at 80. It chooses a
 * time through the "sleep<minutes>" entry of the menu opened by a keyboard context event. Then it
 * reads the slider, the engine volume, whether the player still wants to play, and the menu title
 * showing the time left.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSlider>
#include <chrono>

#include "player/Volume.h"
#include "tests/integration/ui/WindowFixture.h"

namespace ui_test {
namespace {

using namespace std::chrono_literals;

class SleepTimer : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowWindow();
    // The first show's worker has done its engine calls.
    ASSERT_TRUE(PumpUntil([&] { return player_->WorkerGeneration() == 0; }));
    PlayingStream();
    Slider()->setValue(80);
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    WindowTest::TearDown();
  }
  QSlider* Slider() { return Control<QSlider>("sndBar"); }
  QMenu* OpenMenu() {
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&Window(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  void Choose(int minutes) {
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // Entries are named "sleep" plus the minutes; "sleep0" cancels the timer.
    auto* choice = menu->findChild<QAction*>(QStringLiteral("sleep%1").arg(minutes));
    ASSERT_NE(choice, nullptr) << minutes;
    choice->trigger();
    menu->close();
  }
  // The clock moves to at, and the timer takes its step.
  void At(std::chrono::milliseconds at) {
    // The timer measures from the window's clock at the moment of the choice, not from real time.
    Window().clock = at;
    Window().tSleepTimer();
  }
  QString SleepEntry() {
    QMenu* menu = OpenMenu();
    const QString title = menu->findChild<QMenu*>(QStringLiteral("sleepTimer"))->title();
    menu->close();
    return title;
  }
};

TEST_F(SleepTimer, FadesOverTheLastTenSecondsThenStopsAndSetsTheVolumeBack) {
  Choose(15);
  At(14min);
  EXPECT_EQ(SleepEntry(), QString::fromUtf8("Uyku zamanlayıcısı (kalan 1:00)"));
  // The fade runs linearly over the last ten seconds. With 5 s left the slider is 80×5/10 = 40;
  // with 1 s left it is 8.
  At(15min - 10s);
  EXPECT_EQ(Slider()->value(), 80) << "the fade has not begun";
  At(15min - 5s);
  EXPECT_EQ(Slider()->value(), 40);
  EXPECT_EQ(fake_->Volume(), player::SliderToVolume(40)) << "the engine follows the slider";
  EXPECT_TRUE(player_->WantsToPlay());
  At(15min - 1s);
  EXPECT_EQ(Slider()->value(), 8);

  ClearCalls();
  // Stop comes before the volume goes back to 0.8, which the call order below checks.
  At(15min + 3s);  // a late step ends it all the same
  EXPECT_FALSE(player_->WantsToPlay()) << "the window's Stop ran";
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Stop", "SetVolume(0.8)"}))
      << "stopped first, then the volume set back";
  EXPECT_EQ(Slider()->value(), 80);
  EXPECT_EQ(SleepEntry(), QString::fromUtf8("Uyku zamanlayıcısı"));
  At(20min);
  EXPECT_FALSE(CalledWith("Start")) << "an ended timer does nothing more";
}

TEST_F(SleepTimer, TheTimeLeftCountsHoursAndCancelSetsTheVolumeBack) {
  Choose(90);
  EXPECT_EQ(SleepEntry(), QString::fromUtf8("Uyku zamanlayıcısı (kalan 1:30:00)"));
  // With 4 s left: 80×4/10 = 32.
  At(90min - 4s);
  EXPECT_EQ(Slider()->value(), 32);
  // Cancelling sets 80 back, and at 90 minutes nothing stops.
  Choose(0);
  EXPECT_EQ(Slider()->value(), 80);
  At(90min);
  EXPECT_TRUE(player_->WantsToPlay());

  // A new choice during a fade starts over at the listener's volume.
  Choose(30);
  // The clock is not reset: the timer runs thirty minutes from 90 minutes. With 2 s left the
  // slider shows 16.
  At(90min + 30min - 2s);
  EXPECT_EQ(Slider()->value(), 16);
  Choose(45);
  EXPECT_EQ(Slider()->value(), 80);
  EXPECT_TRUE(OpenMenu()->findChild<QAction*>(QStringLiteral("sleep45"))->isChecked());
}

TEST_F(SleepTimer, MutedThereIsNothingToFade) {
  Choose(15);
  // When muted there is no fade. The slider stays at 80 and the engine at 0, but playing still
  // stops at the end.
  Control<QAbstractButton>("btnSesAcik")->click();
  At(15min - 5s);
  EXPECT_EQ(Slider()->value(), 80);
  EXPECT_EQ(fake_->Volume(), 0.0f) << "the muted sound stays unheard";
  At(15min);
  EXPECT_FALSE(player_->WantsToPlay());
  EXPECT_EQ(Slider()->value(), 80);
}

}  // namespace
}  // namespace ui_test
