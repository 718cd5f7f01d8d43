#include "ui/SleepTimer.h"

#include <algorithm>

namespace ui {
namespace {

// A hundred steps over the fade: each below what a listener hears as a jump.
constexpr SleepTimer::Time kFadeStep = SleepTimer::kFade / 100;

}  // namespace

void SleepTimer::Start(std::chrono::minutes length, Time now) {
  minutes_ = static_cast<int>(length.count());
  end_ = now + length;
}

SleepTimer::Time SleepTimer::Left(Time now) const {
  if (!Running()) return Time::zero();
  return std::max(end_ - now, Time::zero());
}

double SleepTimer::Loudness(Time now) const {
  if (!Fading(now)) return 1.0;
  return static_cast<double>(Left(now).count()) / static_cast<double>(kFade.count());
}

SleepTimer::Time SleepTimer::NextStep(Time now) const {
  const Time left = Left(now);
  if (left > kFade) return left - kFade;
  return std::min(left, kFadeStep);
}

}  // namespace ui
