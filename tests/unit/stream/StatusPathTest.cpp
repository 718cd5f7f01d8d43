// The synchronous send: a direct call on the window's thread, a blocking call from any other,
// stale senders dropped on arrival, and a window that goes away under a blocked sender.
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>

#include "StreamFixture.h"
#include "stream/SharedState.h"
#include "stream/StatusPath.h"

namespace stream_test {
namespace {

using StatusPathTest = StreamTest;

// Runs send on a thread of its own while this thread serves the window's events.
class Sender {
 public:
  explicit Sender(std::function<bool()> send)
      : thread_([this, send = std::move(send)] {
          result_ = send();
          done_.store(true);
        }) {}
  ~Sender() { thread_.join(); }
  bool Done() const { return done_.load(); }
  bool Result() const { return result_; }

 private:
  bool result_ = false;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(StatusPathTest, OnTheWindowsThreadTheSendIsADirectCall) {
  bool ran = false;
  EXPECT_TRUE(path_->RunOnWindow(stream::kAnyGeneration, [&](stream::StationState& labels) {
    EXPECT_EQ(&labels, &station_);
    ran = true;
  }));
  EXPECT_TRUE(ran);
}

TEST_F(StatusPathTest, FromAnotherThreadTheSenderWaitsForTheWindow) {
  QThread* const window = QThread::currentThread();
  bool ranOnWindow = false;
  bool seenBySender = false;
  Sender sender([&] {
    const bool delivered = path_->RunOnWindow(stream::kAnyGeneration, [&](stream::StationState&) {
      ranOnWindow = QThread::currentThread() == window;
      station_.SetStatusLine("from worker");
    });
    seenBySender = ranOnWindow;  // the handling is complete when the send returns
    return delivered;
  });
  ASSERT_TRUE(PumpUntil([&] { return sender.Done(); }));
  EXPECT_TRUE(sender.Result());
  EXPECT_TRUE(seenBySender);
  EXPECT_EQ(station_.statusLine, "from worker");
}

TEST_F(StatusPathTest, AStaleGenerationIsDroppedOnArrival) {
  const std::uint64_t older = path_->NextGeneration();
  const std::uint64_t newer = path_->NextGeneration();
  bool ran = false;
  auto mark = [&](stream::StationState&) { ran = true; };
  Sender stale([&] { return path_->RunOnWindow(older, mark); });
  ASSERT_TRUE(PumpUntil([&] { return stale.Done(); }));
  EXPECT_FALSE(stale.Result());
  EXPECT_FALSE(path_->RunOnWindow(older, mark));
  EXPECT_FALSE(ran);

  Sender current([&] { return path_->RunOnWindow(newer, mark); });
  ASSERT_TRUE(PumpUntil([&] { return current.Done(); }));
  EXPECT_TRUE(current.Result());
  EXPECT_TRUE(ran);
}

TEST_F(StatusPathTest, AWindowThatGoesAwayReleasesABlockedSender) {
  std::atomic<bool> sending{false};
  bool ran = false;
  Sender sender([&] {
    sending.store(true);
    return path_->RunOnWindow(stream::kAnyGeneration, [&](stream::StationState&) { ran = true; });
  });
  while (!sending.load()) std::this_thread::yield();
  path_->Close();  // the player goes before the window served the send
  ASSERT_TRUE(PumpUntil([&] { return sender.Done(); }));
  EXPECT_FALSE(sender.Result());
  EXPECT_TRUE(path_->Closing());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(path_->SendStatus(stream::kAnyGeneration, stream::StatusMessage{}));
}

}  // namespace
}  // namespace stream_test
