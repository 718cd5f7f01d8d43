/*
 * Holds what a stream's threads share. Creation moves the phase under mutex_ from kConnecting to
 * kHeaders (network thread) to kReady (decoder), or to kFailed from any point before ready, and
 * each step wakes WaitFor. Tags are stored under the same mutex, and Fire queues numbered events.
 * RunEvents, on the event thread, hands each event to the syncs registered before it was fired.
 * Kill wakes the ring's readers and writers, the curl wait and every condition wait, so each
 * thread can see Dead() and leave.
 */
#include "engine/real/core/Stream.h"

#include <algorithm>

#include "engine/TagSeries.h"

namespace engine {

// pcm is sized from options, which works because options is declared before pcm and is already
// moved in. The size is outputRate times bufferMs (at least 100) over 1000, at least 4096: 44100
// and 500 give 22050, and 8000 and 50 give 800, raised to 4096.
Stream::Stream(HSTREAM id, StreamOptions opts)
    : handle(id),
      options(std::move(opts)),
      pcm(std::max<std::size_t>(options.outputRate * std::max<DWORD>(options.bufferMs, 100) / 1000,
                                4096)),
      multi_(curl_multi_init()) {}

Stream::~Stream() {
  curl_multi_cleanup(multi_);
}

void Stream::Kill() {
  dead_ = true;
  ring.Abort();
  if (multi_) curl_multi_wakeup(multi_);
  // Taking mutex_ before notifying means a waiter that checked Dead() just before dead_ was set is
  // already inside wait and hears the notification.
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void Stream::PublishHeaders(bool icy, std::string series, std::string contentType,
                            std::optional<std::uint64_t> contentLength, bool icyMetadata) {
  std::lock_guard lock(mutex_);
  // Only the first headers of a creation are taken, so a later reply (a reconnection) changes
  // nothing here.
  if (phase_ != Phase::kConnecting) return;
  icy_ = icy;
  headerSeries_ = std::move(series);
  contentType_ = std::move(contentType);
  contentLength_ = contentLength;
  icyMetadata_ = icyMetadata;
  phase_ = Phase::kHeaders;
  changed_.notify_all();
}

std::size_t Stream::RingBytesFor(int kbps) const {
  constexpr std::size_t kMinBytes = 16 * 1024;
  constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;
  // Each kbps is 125 bytes a second. 128 kbps with netBufferMs 5000 gives 16000 * 5 = 80000 bytes;
  // 0 kbps counts as 1, so 625 bytes, which the clamp raises to 16384.
  const std::size_t bytesPerSecond = static_cast<std::size_t>(std::max(kbps, 1)) * 125;
  return std::clamp<std::size_t>(bytesPerSecond * options.netBufferMs / 1000, kMinBytes, kMaxBytes);
}

void Stream::PublishFormat(const BASS_CHANNELINFO& info, bool asf) {
  std::lock_guard lock(mutex_);
  if (phase_ != Phase::kHeaders) return;
  info_ = info;
  asf_ = asf;
  ready_ = true;
  phase_ = Phase::kReady;
  changed_.notify_all();
}

void Stream::Fail(int error) {
  std::lock_guard lock(mutex_);
  // Once the stream is ready a failure leaves the phase as it is, and after the first failure
  // later codes are dropped.
  if (phase_ == Phase::kReady || phase_ == Phase::kFailed) return;
  error_ = error;
  phase_ = Phase::kFailed;
  changed_.notify_all();
}

Stream::Phase Stream::WaitFor(Phase phase, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // The phases compare by their order, and kFailed is last. On a timeout the phase reached so far
  // is returned.
  changed_.wait_until(lock, deadline, [&] {
    return Dead() || phase_ == Phase::kFailed ||
           static_cast<int>(phase_) >= static_cast<int>(phase);
  });
  return phase_;
}

int Stream::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::vector<std::string> Stream::HeaderTexts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (std::string_view entry : SeriesEntries(headerSeries_)) texts.emplace_back(entry);
  return texts;
}

std::string Stream::ContentType() const {
  std::lock_guard lock(mutex_);
  return contentType_;
}

bool Stream::HasIcyMetadata() const {
  std::lock_guard lock(mutex_);
  return icyMetadata_;
}

std::optional<std::uint64_t> Stream::ContentLength() const {
  std::lock_guard lock(mutex_);
  return contentLength_;
}

std::optional<std::string> Stream::Tag(DWORD type) const {
  std::lock_guard lock(mutex_);
  switch (type) {
    case BASS_TAG_HTTP:
      // The one header series is either HTTP or ICY, by icy_, and an empty series counts as no
      // tag.
      if (!icy_ && !headerSeries_.empty()) return headerSeries_;
      return std::nullopt;
    case BASS_TAG_ICY:
      if (icy_ && !headerSeries_.empty()) return headerSeries_;
      return std::nullopt;
    case BASS_TAG_META:
      return meta_;
    case BASS_TAG_OGG:
      return ogg_;
    case BASS_TAG_WMA:
      return wma_;
    case BASS_TAG_WMA_META:
      return wmaMeta_;
    default:
      return std::nullopt;
  }
}

void Stream::SetTag(DWORD type, std::string value, DWORD sync) {
  {
    std::lock_guard lock(mutex_);
    switch (type) {
      case BASS_TAG_META:
        meta_ = std::move(value);
        break;
      case BASS_TAG_OGG:
        ogg_ = std::move(value);
        break;
      case BASS_TAG_WMA:
        wma_ = std::move(value);
        break;
      case BASS_TAG_WMA_META:
        wmaMeta_ = std::move(value);
        break;
      default:
        // An unknown type is neither stored nor fired.
        return;
    }
  }
  if (sync) Fire(sync);
}

void Stream::Fire(DWORD sync) {
  std::lock_guard lock(mutex_);
  // A callback that is blocked must not let the queue grow: the readers look at the latest
  // tag anyway, so the oldest event goes.
  if (events_.size() >= kMaxQueuedEvents) events_.pop_front();
  // The serial counts every event ever fired, and AddSync compares against it.
  events_.push_back({sync, fired_++});
  changed_.notify_all();
}

void Stream::AddSync(HSYNC id, DWORD type, SYNCPROC* proc, void* user) {
  std::lock_guard lock(mutex_);
  // Events of the creation are queued before the application can set any sync; whether one
  // of them reached a sync set afterwards would depend on which thread ran first.
  syncs_.push_back({id, type, proc, user, fired_});
}

BASS_CHANNELINFO Stream::Info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void Stream::SetInfo(const BASS_CHANNELINFO& info) {
  std::lock_guard lock(mutex_);
  info_ = info;
}

void Stream::RunEvents() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return Dead() || !events_.empty(); });
    if (Dead()) return;
    const Event event = events_.front();
    events_.pop_front();
    std::vector<Sync> due;
    for (const auto& sync : syncs_) {
      if (sync.type == event.type && sync.since <= event.serial) due.push_back(sync);
    }
    // The callbacks run on a copy with the lock released, so a callback can call SetTag, Fire or
    // AddSync on this stream without blocking on mutex_.
    lock.unlock();
    for (const auto& sync : due) {
      if (Dead()) return;
      sync.proc(sync.id, handle, 0, sync.user);
    }
    lock.lock();
  }
}

bool Stream::ReadyToResume() const {
  // While stalled the decoder fills the PCM ring and then stops reading, so the byte ring
  // fills up to its capacity, unless the download has ended: then what is left plays out.
  if (decodeEnded.load() || ring.Ended()) return true;
  const std::size_t capacity = ring.Capacity();
  // With capacity 80000 and prebufPercent 75, the stream resumes at a fill of 60000. A ring of
  // capacity 0 never resumes this way.
  return capacity > 0 && ring.Fill() * 100 >= capacity * options.prebufPercent;
}

bool Stream::WantsAnotherAttempt() const {
  if (Dead() || outputStopped) return false;
  // Before creation finishes, only a creation on a lost address retries, and only until it fails.
  if (!Created()) {
    std::lock_guard lock(mutex_);
    return options.lostAt && phase_ != Phase::kFailed;
  }
  return playing && !playedOut && !ContentLength();
}

void Stream::MarkConnectionLost(std::chrono::steady_clock::time_point at) {
  // The value is raised to at least 1 because 0 means "not lost".
  lostAt_ = std::max<std::chrono::steady_clock::rep>(at.time_since_epoch().count(), 1);
}

std::optional<std::chrono::steady_clock::time_point> Stream::ConnectionLostAt() const {
  const auto ticks = lostAt_.load();
  if (ticks == 0) return std::nullopt;
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

}  // namespace engine
