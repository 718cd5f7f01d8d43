/*
 * Keeps the heard titles newest first in a deque bounded to kCapacity, with each text cut to
 * kTextMax.
 */
#include "player/TitleHistory.h"

namespace player {
namespace {

HeardTitle Bounded(HeardTitle heard) {
  heard.title.truncate(TitleHistory::kTextMax);
  heard.station.truncate(TitleHistory::kTextMax);
  return heard;
}

}  // namespace

bool TitleHistory::Add(HeardTitle heard) {
  heard = Bounded(std::move(heard));
  // Texts are cut before the comparison below, so two titles that differ only after character 256
  // count as the same title.
  if (heard.title.isEmpty()) return false;
  if (!titles_.empty() && titles_.front().title == heard.title &&
      titles_.front().station == heard.station) {
    return false;
  }
  titles_.push_front(std::move(heard));
  // The 101st title pushes out the oldest.
  if (titles_.size() > kCapacity) titles_.pop_back();
  return true;
}

void TitleHistory::Assign(const std::vector<HeardTitle>& newestFirst) {
  titles_.clear();
  for (const HeardTitle& heard : newestFirst) {
    // Entries beyond the first kCapacity are ignored, so the oldest are dropped.
    if (titles_.size() == kCapacity) break;
    titles_.push_back(Bounded(heard));
  }
}

}  // namespace player
