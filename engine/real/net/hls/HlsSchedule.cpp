/*
 * Bounds declared durations and derives the next reload and request times from the stored
 * instants.
 */
#include "engine/real/net/hls/HlsSchedule.h"

#include <algorithm>

namespace engine {

HlsSchedule::Millis HlsSchedule::Bounded(double seconds) {
  // Compared before the conversion: NaN, a negative or a huge number never reaches it.
  if (!(seconds * 1000 > static_cast<double>(kMinTarget.count()))) return kMinTarget;
  if (seconds * 1000 >= static_cast<double>(kMaxTarget.count())) return kMaxTarget;
  // Truncated: 2.5999 s gives 2599 ms.
  return Millis(static_cast<Millis::rep>(seconds * 1000));
}

// lastRequest_ starts one gap before `loaded`, so the first NextRequest is `loaded` itself.
HlsSchedule::HlsSchedule(Time loaded, double targetSeconds)
    : target_(Bounded(targetSeconds)),
      lastLoad_(loaded),
      lastRequest_(loaded - kMinGap),
      advanced_(loaded) {}

void HlsSchedule::Requested(Time at) {
  // max keeps an earlier reading from moving the last request back.
  lastRequest_ = std::max(lastRequest_, at);
}

void HlsSchedule::Reloaded(Time at, double targetSeconds, bool changed) {
  Requested(at);
  lastLoad_ = at;
  target_ = Bounded(targetSeconds);
  changed_ = changed;
}

HlsSchedule::Time HlsSchedule::NextReload() const {
  // Never before NextRequest: with target 6 s, an unchanged load at t waits until t+3 s.
  return std::max(lastLoad_ + (changed_ ? target_ : target_ / 2), NextRequest());
}

}  // namespace engine
