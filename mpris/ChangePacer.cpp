/*
 * Throttles values with a single-shot timer. Offer delivers at once when the timer is idle and
 * otherwise overwrites the pending value. Each timeout delivers that value and rearms, until a
 * quiet interval lets the timer stop.
 */
#include "mpris/ChangePacer.h"

namespace mpris {

ChangePacer::ChangePacer(std::chrono::milliseconds interval, QObject* parent) : QObject(parent) {
  interval_.setSingleShot(true);
  interval_.setInterval(interval);
  connect(&interval_, &QTimer::timeout, this, &ChangePacer::IntervalEnded);
}

void ChangePacer::Offer(QVariant value) {
  if (interval_.isActive()) {
    pending_ = std::move(value);
    return;
  }
  Deliver(value);
  interval_.start();
}

void ChangePacer::IntervalEnded() {
  if (!pending_) return;
  const QVariant value = std::move(*pending_);
  pending_.reset();
  Deliver(value);
  interval_.start();  // what comes next waits out this delivery's interval too
}

void ChangePacer::Deliver(const QVariant& value) {
  // Repeats of the last delivered value are dropped, yet the caller still starts the interval.
  if (delivered_ && *delivered_ == value) return;
  delivered_ = value;
  Q_EMIT due(value);
}

}  // namespace mpris
