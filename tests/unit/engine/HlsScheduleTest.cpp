// When the HLS source may ask its server for something, on a driven clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/real/net/hls/HlsSchedule.h"

namespace engine {
namespace {

using std::chrono::milliseconds;
using Time = HlsSchedule::Time;

const Time kStart = Time() + std::chrono::hours(1);

TEST(HlsSchedule, DeclaredDurationsAreBoundedBothWays) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double seconds;
    milliseconds bounded;
  } cases[] = {
      {0, milliseconds(1000)},  // a live server writing 0 for "short"
      {0.001, milliseconds(1000)},
      {-5, milliseconds(1000)},
      {std::nan(""), milliseconds(1000)},  // no number at all
      {2.5, milliseconds(2500)},
      {6, milliseconds(6000)},
      {3600, milliseconds(30000)},  // the stream would run dry an hour before the reload
      {1e300, milliseconds(30000)},
      {inf, milliseconds(30000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(HlsSchedule::Bounded(c.seconds), c.bounded);
    EXPECT_EQ(HlsSchedule(kStart, c.seconds).Target(), c.bounded);
  }
}

// RFC 8216 6.3.4: a target duration after a load that changed the playlist, half of it after
// one that did not (or failed).
TEST(HlsSchedule, ReloadWaitsTheTargetAfterAChangeAndHalfOfItOtherwise) {
  const struct {
    double target;
    bool changed;
    milliseconds wait;
  } cases[] = {
      {6, true, milliseconds(6000)},    {6, false, milliseconds(3000)},
      {0, true, milliseconds(1000)},    {0, false, milliseconds(500)},
      {1e9, true, milliseconds(30000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << (c.changed ? " changed" : " unchanged"));
    HlsSchedule schedule(kStart, c.target);
    EXPECT_EQ(schedule.NextReload(), kStart + HlsSchedule::Bounded(c.target)) << "first playlist";
    const Time reloaded = kStart + milliseconds(4321);
    schedule.Reloaded(reloaded, c.target, c.changed);
    EXPECT_EQ(schedule.NextReload(), reloaded + c.wait);
  }
}

TEST(HlsSchedule, NoTwoRequestsStartCloserThanTheGap) {
  HlsSchedule schedule(kStart, 0);
  EXPECT_LE(schedule.NextRequest(), kStart) << "the first segment starts the sound at once";
  schedule.Requested(kStart);
  EXPECT_EQ(schedule.NextRequest(), kStart + HlsSchedule::kMinGap);

  // An unchanged reload is due half a second on, but a segment went just before that time.
  schedule.Reloaded(kStart + milliseconds(200), 0, false);
  schedule.Requested(kStart + milliseconds(650));
  EXPECT_EQ(schedule.NextReload(), kStart + milliseconds(750));
  // A reading of the clock from before the last request does not pull the next one closer.
  schedule.Requested(kStart + milliseconds(300));
  EXPECT_EQ(schedule.NextRequest(), kStart + milliseconds(750));
}

// A live playlist declaring a target of 0 and a thousand new 0.001 s segments at every load,
// all failing at once, followed by a source that asks as soon as the schedule lets it: this
// drove a thousand requests a second.
TEST(HlsSchedule, AHostilePlaylistGetsAtMostTenRequestsASecond) {
  HlsSchedule schedule(kStart, 0);
  Time now = kStart;
  std::vector<Time> requests, reloads;
  while (now < kStart + std::chrono::seconds(60) && requests.size() < 100000) {
    for (int segment = 0; segment < 1000 && !schedule.ReloadDue(now); ++segment) {
      now = std::max(now, schedule.NextRequest());
      schedule.Requested(now);
      requests.push_back(now);
      now += milliseconds(1);
      schedule.Advanced(now);
    }
    now = std::max(now, schedule.NextReload());
    schedule.Reloaded(now, 0, true);
    requests.push_back(now);
    reloads.push_back(now);
    now += milliseconds(1);
  }
  ASSERT_GT(requests.size(), 100u) << "the source kept going";
  for (std::size_t i = 10; i < requests.size(); ++i)
    ASSERT_GE(requests[i] - requests[i - 10], std::chrono::seconds(1)) << "request " << i;
  for (std::size_t i = 1; i < reloads.size(); ++i)
    ASSERT_GE(reloads[i] - reloads[i - 1], std::chrono::seconds(1)) << "reload " << i;
}

// A playlist that brings nothing new for eight target durations is off the air; a target of 0
// means eight seconds, not eight milliseconds.
TEST(HlsSchedule, StaleAfterEightTargetsWithoutProgress) {
  for (const double target : {0.0, 2.0}) {
    SCOPED_TRACE(target);
    HlsSchedule schedule(kStart, target);
    const auto limit = 8 * HlsSchedule::Bounded(target);
    EXPECT_FALSE(schedule.Stale(kStart + limit));
    EXPECT_TRUE(schedule.Stale(kStart + limit + milliseconds(1)));
    schedule.Advanced(kStart + limit);
    EXPECT_FALSE(schedule.Stale(kStart + 2 * limit));
    EXPECT_TRUE(schedule.Stale(kStart + 2 * limit + milliseconds(1)));
  }
}

}  // namespace
}  // namespace engine
