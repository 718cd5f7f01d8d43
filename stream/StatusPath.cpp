/*
 * Carries sends from any thread to the window's thread: a direct call there, otherwise a blocking
 * queued call to Deliver with the action passed through a mailbox guarded by sendMutex_.
 * Generation and closing are checked both before sending and on arrival.
 */
#include "stream/StatusPath.h"

#include <QThread>

namespace stream {

StatusPath& StatusPath::Open(StationState& station) {
  return *new StatusPath(station);  // never freed: see the header
}

void StatusPath::Close() {
  // closing_ is what other threads read; station_ is read only on the window's thread, so clearing
  // it here needs no lock.
  closing_.store(true);
  station_ = nullptr;
}

bool StatusPath::RunHere(std::uint64_t generation,
                         const std::function<void(StationState&)>& action) {
  if (!station_ || closing_.load()) return false;
  if (generation != kAnyGeneration && Superseded(generation)) return false;
  action(*station_);
  return true;
}

void StatusPath::Deliver() {
  const std::uint64_t sequence = posted_.load(std::memory_order_acquire);
  // The action pointer is still valid here, because its sender holds sendMutex_ and is blocked in
  // invokeMethod until this returns.
  mailbox_.delivered = RunHere(mailbox_.generation, *mailbox_.action);
  handled_.store(sequence, std::memory_order_release);
}

bool StatusPath::RunOnWindow(std::uint64_t generation,
                             const std::function<void(StationState&)>& action) {
  if (closing_.load()) return false;
  if (QThread::currentThread() == thread()) return RunHere(generation, action);

  std::lock_guard lock(sendMutex_);
  // Checked again under the lock, because Close may have run while this sender waited behind an
  // earlier send.
  if (closing_.load()) return false;
  mailbox_ = Mailbox{generation, &action, false};
  const std::uint64_t sequence = ++lastSequence_;
  posted_.store(sequence, std::memory_order_release);
  QMetaObject::invokeMethod(this, "Deliver", Qt::BlockingQueuedConnection);
  // An event dropped unhandled (the window's thread has gone) leaves handled_ behind.
  const bool ran = handled_.load(std::memory_order_acquire) == sequence && mailbox_.delivered;
  // A send that ran but finds the path closing still reports false, so its sender touches nothing
  // more.
  return ran && !closing_.load();
}

bool StatusPath::SendStatus(std::uint64_t generation, const StatusMessage& message) {
  return RunOnWindow(generation, [this, &message](StationState&) {
    if (statusTap_) statusTap_(message);
    display_.Handle(message);
  });
}

void StatusPath::SetStatusTap(std::function<void(const StatusMessage&)> tap) {
  statusTap_ = std::move(tap);
}

}  // namespace stream
