// The level feed rests while nobody can see the window.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/integration/ui/WindowFixture.h"
#include "widgets/BlockBarWidget.h"

namespace ui_test {
namespace {

// Runs Qt events for a fixed time with no stop condition, so a test can show that nothing happened
// meanwhile.
void PumpFor(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

using LevelFeedSight = WindowTest;

// One way of taking the window out of sight and bringing it back. Each way is tried in turn on the
// same window.
struct OutOfSight {
  const char* name;
  std::function<void(QWidget&)> leave;
  std::function<void(QWidget&)> back;
};

TEST_F(LevelFeedSight, TheLevelFeedRestsOutOfSightAndShowsThePresentLevelWhenBack) {
  const OutOfSight ways[] = {
      {"minimised", [](QWidget& w) { w.showMinimized(); }, [](QWidget& w) { w.showNormal(); }},
      {"hidden", [](QWidget& w) { w.hide(); }, [](QWidget& w) { w.show(); }},
  };
  ShowWindow();
  ASSERT_TRUE(PumpUntil([&] { return player_->WorkerGeneration() == 0; }))
      << "the first show's connection has published its stream";
  auto* feed = Control<QTimer>("tLevel");
  auto* left = Control<widgets::BlockBarWidget>("lSol");
  auto* right = Control<widgets::BlockBarWidget>("lSag");
  // Both levels travel in one value. 0x10000800 gives the left bar 0x800, and 0x30004000 later
  // gives left 0x4000 and right 0x3000. So the left bar reads the low 16 bits and the right bar
  // the high 16.
  const HSTREAM playing = PlayingStream(0x10000800);
  EXPECT_TRUE(feed->isActive()) << "shown";
  ASSERT_TRUE(PumpUntil([&] { return left->Bar().Position() == 0x800; }));
  for (const OutOfSight& way : ways) {
    SCOPED_TRACE(way.name);
    // Each way starts again from 0x800, so the level after returning must come from the change
    // made while away.
    fake_->SetLevel(playing, 0x10000800);
    ASSERT_TRUE(PumpUntil([&] { return left->Bar().Position() == 0x800; }));

    way.leave(Window());
    EXPECT_TRUE(PumpUntil([&] { return !feed->isActive(); }));
    fake_->SetLevel(playing, 0x30004000);
    PumpFor(std::chrono::milliseconds(200));  // ten ticks' time
    // Once the feed has stopped, the new level in the fake must not reach the bars.
    EXPECT_EQ(left->Bar().Position(), 0x800) << "no tick while out of sight";

    way.back(Window());
    ASSERT_TRUE(PumpUntil([&] { return feed->isActive(); }));
    // On return the bars show the new level at once, without waiting for the feed's next tick.
    EXPECT_EQ(left->Bar().Position(), 0x4000) << "the present level, before the first tick";
    EXPECT_EQ(right->Bar().Position(), 0x3000);
  }
}

}  // namespace
}  // namespace ui_test
