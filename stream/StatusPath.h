// The status path: the synchronous send from the workers and the engine's callbacks to the
// player. Every status, and every line, station text or stream state a worker wants set, runs
// on the window's thread while the sender waits for it.
//
// The player opens one on the window's thread, where the path's QObject then lives. From that
// thread a send is a direct call; from any other it is a Qt::BlockingQueuedConnection call, so
// the sender goes on only after the window has handled it. Cross-thread sends are handled one
// at a time.
//
// Each send carries the sender's worker generation. On arrival (on the window's thread, where
// workers are also started) a generation older than the newest worker's is dropped, so a
// superseded worker can never change a line or a station text, even with a send in flight.
// Engine callbacks are not workers and send with kAnyGeneration. After Close every send is
// dropped, and a sender released from a blocked send finds Closing() true and must then touch
// nothing more (the player is gone, the process is ending).
//
// A path is never freed. Workers are detached, and each stream's callbacks hold the path's
// address as their user data; any of them may reach it after the player has gone, and the
// engine says nothing when the last callback of a freed stream has returned. So the path
// outlives every sender, and the window's thread never waits for one to let go. One path per
// player: one in the life of the process, one per test in the tests.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "stream/StationState.h"
#include "stream/StatusCodes.h"
#include "stream/StatusDisplay.h"

namespace stream {

constexpr std::uint64_t kAnyGeneration = 0;

class StatusPath : public QObject {
  Q_OBJECT

 public:
  // Window's thread: a new path to station, which must stay valid until Close.
  static StatusPath& Open(StationState& station);

  // Window's thread, when the player goes: every send from now on is dropped and the station
  // is never touched again.
  void Close();
  bool Closing() const { return closing_.load(); }

  // The generation of the newest worker started on this path (0 before the first).
  std::uint64_t CurrentGeneration() const { return newestGeneration_.load(); }
  // Window's thread, by StartWorker: raises the generation and returns the new one. Every
  // older worker is superseded from now on.
  std::uint64_t NextGeneration() { return newestGeneration_.fetch_add(1) + 1; }
  bool Superseded(std::uint64_t generation) const { return generation != CurrentGeneration(); }

  // Runs action(station) on the window's thread and waits for it. False when it was dropped:
  // a stale generation or the path closed.
  bool RunOnWindow(std::uint64_t generation, const std::function<void(StationState&)>& action);
  // WM_STATUS_UPDATE: the status display handles message on the window's thread.
  bool SendStatus(std::uint64_t generation, const StatusMessage& message);
  // Window's thread: every status delivered from now on is also handed to tap, before the
  // display handles it (an empty function: none). For tools and tests that watch the traffic.
  void SetStatusTap(std::function<void(const StatusMessage&)> tap);

 private:
  explicit StatusPath(StationState& station) : station_(&station), display_(station) {}
  ~StatusPath() override = default;  // never called: see above

  Q_INVOKABLE void Deliver();
  // Window's thread: runs the action unless the sender is stale or the path closed.
  bool RunHere(std::uint64_t generation, const std::function<void(StationState&)>& action);

  // Window's thread only.
  StationState* station_;  // nullptr once closed
  StatusDisplay display_;
  std::function<void(const StatusMessage&)> statusTap_;

  std::atomic<bool> closing_{false};
  std::atomic<std::uint64_t> newestGeneration_{0};

  // A cross-thread send in flight. The sender holds sendMutex_ from filling the mailbox until
  // its blocking call returns; the window reads it in Deliver. The two sequence numbers make
  // the hand-over visible to the thread sanitizer, which cannot see Qt's own synchronisation.
  struct Mailbox {
    std::uint64_t generation = 0;
    const std::function<void(StationState&)>* action = nullptr;
    bool delivered = false;
  };
  std::mutex sendMutex_;
  Mailbox mailbox_;
  std::uint64_t lastSequence_ = 0;  // guarded by sendMutex_
  std::atomic<std::uint64_t> posted_{0};
  std::atomic<std::uint64_t> handled_{0};
};

}  // namespace stream
