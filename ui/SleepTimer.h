// The sleep timer's reckoning, on whatever clock its caller reads: when it ends, how much is
// left, and how loud the sound may be on the way there (full, then falling evenly to nothing
// over the last kFade).
#pragma once

#include <array>
#include <chrono>

namespace ui {

class SleepTimer {
 public:
  using Time = std::chrono::milliseconds;  // a point on the caller's monotonic clock
  static constexpr std::array<int, 5> kChoicesMinutes = {15, 30, 45, 60, 90};
  static constexpr Time kFade = std::chrono::seconds(10);

  void Start(std::chrono::minutes length, Time now);
  void Cancel() { minutes_ = 0; }

  bool Running() const { return minutes_ != 0; }
  // The length chosen at Start; 0 when off.
  int Minutes() const { return minutes_; }
  Time Left(Time now) const;
  bool Fading(Time now) const { return Running() && Left(now) < kFade; }
  bool Ended(Time now) const { return Running() && Left(now) == Time::zero(); }
  // The share of the listener's volume to play at now: 1 until the fade, 0 at the end.
  double Loudness(Time now) const;
  // How long from now until the next change of Loudness worth a step, or the end.
  Time NextStep(Time now) const;

 private:
  int minutes_ = 0;
  Time end_{};
};

}  // namespace ui
