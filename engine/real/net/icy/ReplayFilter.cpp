#include "engine/real/net/icy/ReplayFilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine {

void ReplayFilter::Reconnected(Clock::time_point now) {
  held_.clear();
  searchedAt_ = 0;
  lead_ = kNoLead;
  leadChecked_ = 0;
  deciding_ = !history_.empty();
  since_ = now;
}

bool ReplayFilter::Feed(const char* data, std::size_t size, const Sink& sink,
                        Clock::time_point now) {
  if (!deciding_) return Pass(data, size, sink);
  held_.append(data, size);
  std::size_t overlap = 0;
  switch (Decide(now - since_ >= kMaxHold, &overlap)) {
    case Verdict::kWait:
      return true;
    case Verdict::kOverlap:
      return Release(overlap, sink);
    case Verdict::kNone:
      return Release(0, sink);
  }
  return true;
}

bool ReplayFilter::ConnectionEnded(const Sink& sink) {
  if (!deciding_) return true;
  std::size_t overlap = 0;
  // Everything held that agrees with the history so far is replay.
  const bool replay = Decide(true, &overlap) == Verdict::kOverlap;
  return Release(replay ? overlap : 0, sink);
}

// Each place in the history where the held bytes begin is a candidate: the history's rest from
// there must agree with what is held. The longest complete agreement is the overlap; a longer
// candidate that could still agree is waited for unless `force`, and then counts as complete.
// The earliest agreeing candidate is the longest and decides alone: every later one is shorter,
// so complete whenever it is.
//
// The work stays linear in the history whatever it holds (silence matches the probe at every
// place) and however small the pieces come: a pass over the history finds the earliest
// candidate, and until it disagrees each piece is compared with it alone. Only then is the
// history searched again, once the held bytes have doubled since the last pass (or can no
// longer be part of a longer candidate), so that a run of candidates failing one after another
// costs a few passes, not one per candidate or per piece.
ReplayFilter::Verdict ReplayFilter::Decide(bool force, std::size_t* overlap) {
  const std::string_view history = History();
  const std::size_t wanted = std::min(kProbeBytes, history.size());
  if (held_.size() < wanted && !force) return Verdict::kWait;
  const std::size_t probe = std::min(wanted, held_.size());
  if (probe == 0) return Verdict::kNone;
  if (lead_ != kNoLead && LeadStillAgrees()) {
    const std::size_t length = history.size() - lead_;
    if (held_.size() < length && !force) return Verdict::kWait;
    *overlap = length;
    return Verdict::kOverlap;
  }
  const bool searched = searchedAt_ > 0;
  if (searched && !force && held_.size() < std::min(2 * searchedAt_, history.size()))
    return Verdict::kWait;
  return Search(probe, force, overlap);
}

// Compares the bytes held since the last look with the lead's place; false once they differ.
bool ReplayFilter::LeadStillAgrees() {
  const std::string_view history = History();
  const std::size_t until = std::min(history.size() - lead_, held_.size());
  if (leadChecked_ < until &&
      std::memcmp(held_.data() + leadChecked_, history.data() + lead_ + leadChecked_,
                  until - leadChecked_) != 0) {
    lead_ = kNoLead;
    return false;
  }
  leadChecked_ = std::max(leadChecked_, until);
  return true;
}

// One Knuth-Morris-Pratt pass of the held bytes over the history. A place where all of them
// agree and the history goes on is a candidate still open, and the first such is the lead;
// without one, the longest held start that ends the history is the overlap (the pass ends
// with it), if at least the probe long.
ReplayFilter::Verdict ReplayFilter::Search(std::size_t probe, bool force, std::size_t* overlap) {
  searchedAt_ = held_.size();
  lead_ = kNoLead;
  const std::string_view history = History();
  // Held bytes past the history's size cannot lie in it.
  const std::string_view held(held_.data(), std::min(held_.size(), history.size()));
  // border[i]: the longest held start that also ends held[0..i] without being all of it.
  std::vector<std::uint32_t> border(held.size(), 0);
  for (std::size_t i = 1, length = 0; i < held.size(); ++i) {
    while (length > 0 && held[i] != held[length]) length = border[length - 1];
    if (held[i] == held[length]) ++length;
    border[i] = static_cast<std::uint32_t>(length);
  }
  std::size_t matched = 0;
  for (std::size_t i = 0; i < history.size(); ++i) {
    while (matched > 0 && (matched == held.size() || history[i] != held[matched]))
      matched = border[matched - 1];
    if (history[i] == held[matched]) ++matched;
    if (matched == held_.size() && i + 1 < history.size()) {
      lead_ = i + 1 - matched;
      leadChecked_ = matched;
      if (!force) return Verdict::kWait;
      *overlap = history.size() - lead_;
      return Verdict::kOverlap;
    }
  }
  if (matched < probe) return Verdict::kNone;
  *overlap = matched;
  return Verdict::kOverlap;
}

std::string_view ReplayFilter::History() const {
  const std::string_view kept(history_);
  return kept.substr(kept.size() - std::min(kept.size(), kHistoryBytes));
}

bool ReplayFilter::Release(std::size_t skip, const Sink& sink) {
  deciding_ = false;
  skip = std::min(skip, held_.size());
  dropped_ += skip;
  std::string held;
  held.swap(held_);
  return Pass(held.data() + skip, held.size() - skip, sink);
}

bool ReplayFilter::Pass(const char* data, std::size_t size, const Sink& sink) {
  if (size == 0) return true;
  // Reserved once, and cut back only when the slack is used up: cutting at every piece would
  // move the whole history for each few bytes a server sends.
  if (history_.capacity() < kHistoryBytes + kSlackBytes)
    history_.reserve(kHistoryBytes + kSlackBytes);
  if (size >= kHistoryBytes) {
    history_.assign(data + size - kHistoryBytes, kHistoryBytes);
  } else {
    if (history_.size() + size > kHistoryBytes + kSlackBytes)
      history_.erase(0, history_.size() + size - kHistoryBytes);
    history_.append(data, size);
  }
  return sink(data, size);
}

}  // namespace engine
