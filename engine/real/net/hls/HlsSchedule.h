// When the HLS source may next ask its server for something, whatever the playlist declares.
//
// A reload waits as RFC 8216 (6.3.4) asks: the target duration after a load that changed the
// playlist, half of it after one that did not; the target is taken between kMinTarget and
// kMaxTarget, so a playlist declaring 0 cannot make reloads back to back, nor a wild value
// leave the stream waiting for hours. No two requests of any kind start closer than kMinGap:
// a playlist of thousand-a-second segments, or of segments that all fail, brings a server at
// most ten requests a second.
//
// Pure: the caller passes the clock's readings, so it runs on a driven clock in the tests.
#pragma once

#include <chrono>

namespace engine {

class HlsSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;
  using Millis = std::chrono::milliseconds;

  static constexpr Millis kMinTarget{1000};
  static constexpr Millis kMaxTarget{30000};
  static constexpr Millis kMinGap{100};
  // A live playlist that brings nothing new for this many target durations is off the air.
  static constexpr int kStaleTargets = 8;

  // A duration the playlist declares (target or segment), bounded as the schedule waits it.
  static Millis Bounded(double seconds);

  // `loaded`: when the playlist the source starts from was in hand. The first request may
  // go at once: it starts the sound.
  HlsSchedule(Time loaded, double targetSeconds);

  // A request of any kind began at `at`.
  void Requested(Time at);
  // The reload that began at `at` ended; `changed`: it brought a playlist other than the one
  // before (a failed reload did not), whose target is `targetSeconds`.
  void Reloaded(Time at, double targetSeconds, bool changed);
  // Playback moved on to the next segment.
  void Advanced(Time at) { advanced_ = at; }

  Time NextRequest() const { return lastRequest_ + kMinGap; }
  Time NextReload() const;
  // A live window slides on while segments are written: once a target duration has passed
  // since the last load, a reload comes before the next segment.
  bool ReloadDue(Time now) const { return now >= lastLoad_ + target_; }
  bool Stale(Time now) const { return now - advanced_ > kStaleTargets * target_; }
  Millis Target() const { return target_; }

 private:
  Millis target_;
  bool changed_ = true;
  Time lastLoad_;
  Time lastRequest_;
  Time advanced_;
};

}  // namespace engine
