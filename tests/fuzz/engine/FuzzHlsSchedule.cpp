// The HLS schedule under any declared durations, outcomes and pauses, followed by a source
// that asks as soon as the schedule lets it: no two requests closer than the gap, no more than
// ten in any second, no reload sooner than RFC 8216 allows for the bounded target nor later
// than that target (or the gap) says, and every target within its bounds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "engine/real/net/hls/HlsSchedule.h"

namespace {

using engine::HlsSchedule;
using Millis = HlsSchedule::Millis;
using Time = HlsSchedule::Time;

// The input read front to back; zeros once it runs out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return size_ == 0; }
  std::uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  // Any bit pattern: NaN, infinities, negatives, denormals as well as plain durations.
  double Seconds() {
    std::uint8_t bytes[sizeof(double)] = {};
    for (auto& byte : bytes) byte = Byte();
    double seconds;
    std::memcpy(&seconds, bytes, sizeof seconds);
    return seconds;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

void Check(bool holds) {
  if (!holds) std::abort();
}

bool TargetInBounds(Millis target) {
  return target >= HlsSchedule::kMinTarget && target <= HlsSchedule::kMaxTarget;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Time now = Time() + std::chrono::hours(1);
  HlsSchedule schedule(now, in.Seconds());
  Time lastLoad = now;
  Millis wait = schedule.Target();  // after the last load, as RFC 8216 asks
  std::deque<Time> recent;          // the last ten requests
  const auto request = [&](Time at) {
    Check(recent.empty() || at - recent.back() >= HlsSchedule::kMinGap);
    if (recent.size() == 10) {
      Check(at - recent.front() >= std::chrono::seconds(1));
      recent.pop_front();
    }
    recent.push_back(at);
  };
  while (!in.Empty()) {
    Check(TargetInBounds(schedule.Target()));
    Check(schedule.NextReload() >= lastLoad + wait);
    Check(schedule.NextReload() <= std::max(lastLoad + wait, schedule.NextRequest()));
    const std::uint8_t op = in.Byte();
    now += Millis(20 * in.Byte());  // a request's own time, or the writing of a segment
    switch (op % 4) {
      case 0:  // a segment, or its initialisation section
        now = std::max(now, schedule.NextRequest());
        request(now);
        schedule.Requested(now);
        break;
      case 1: {  // a reload, changed or not, failed or not
        now = std::max(now, schedule.NextReload());
        request(now);
        const double target = in.Seconds();
        const bool changed = in.Byte() & 1;
        schedule.Reloaded(now, target, changed);
        lastLoad = now;
        wait = changed ? HlsSchedule::Bounded(target) : HlsSchedule::Bounded(target) / 2;
        Check(TargetInBounds(HlsSchedule::Bounded(target)));
        break;
      }
      case 2:
        schedule.Advanced(now);
        Check(!schedule.Stale(now));
        break;
      default: {  // a reading of the clock from before the last request pulls nothing closer
        const Time next = schedule.NextRequest();
        schedule.Requested(now - Millis(in.Byte() * 50));
        Check(schedule.NextRequest() >= next);
        break;
      }
    }
  }
  return 0;
}
