// Freeing never waits for a callback, and streams leave no thread or descriptor behind.
#include <dirent.h>

#include <future>

#include "tests/integration/engine/EngineTestBase.h"
#include "tests/support/TcpConnections.h"

namespace enginetest {
namespace {

using namespace std::chrono_literals;

int Count(const char* folder) {
  int n = 0;
  if (DIR* dir = opendir(folder)) {
    while (readdir(dir)) ++n;
    closedir(dir);
  }
  return n;
}

// This process's connections to the server that are open.
int ConnectionsTo(int port) {
  int n = 0;
  for (const auto& connection : test_support::TcpConnections())
    n += connection.remotePort == port && connection.state == test_support::kTcpEstablished;
  return n;
}

struct Blocker {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> left;
  std::atomic<bool> first{true};
};

void BlockInSync(HSYNC, DWORD, DWORD, void* user) {
  auto* blocker = static_cast<Blocker*>(user);
  if (!blocker->first.exchange(false)) return;
  blocker->entered.set_value();
  blocker->released.wait();  // like a synchronous send to a window that is busy
  blocker->left.set_value();
}

TEST_F(EngineTest, FreeReturnsWhileASyncCallbackIsBlocked) {
  const HSTREAM stream = Open("/stream?fmt=mp3&icy=1&metaint=2048&title_every=1");
  ASSERT_NE(stream, 0u);
  Blocker blocker;
  BASS_ChannelSetSync(stream, BASS_SYNC_META, 0, BlockInSync, &blocker);
  BASS_ChannelPlay(stream, kFalse);
  ASSERT_EQ(blocker.entered.get_future().wait_for(15s), std::future_status::ready);

  // If freeing waited for the callback, these would never return: run them aside and bound it.
  auto freeing = std::async(std::launch::async, [&] {
    const BOOL freed = BASS_StreamFree(stream);
    const DWORD state = BASS_ChannelIsActive(stream);
    const BOOL engineFreed = BASS_Free();
    return freed && state == BASS_ACTIVE_STOPPED && engineFreed;
  });
  const bool returned = freeing.wait_for(15s) == std::future_status::ready;
  blocker.release.set_value();
  EXPECT_EQ(blocker.left.get_future().wait_for(15s), std::future_status::ready);
  ASSERT_TRUE(returned);
  EXPECT_TRUE(freeing.get());
  initialised_ = false;
}

TEST_F(EngineTest, CreateFreeCyclesLeaveNothingBehind) {
  // One cycle first, so that libraries' one-time threads and files exist in the baseline.
  BASS_StreamFree(Open("/stream?fmt=mp3&icy=1&metaint=8192"));
  std::this_thread::sleep_for(500ms);
  const int threads = Count("/proc/self/task");
  const int files = Count("/proc/self/fd");
  for (int i = 0; i < 200; ++i) {
    const HSTREAM stream = Open(i % 2 ? "/stream?fmt=mp3&icy=1&metaint=8192" : "/stream?fmt=aac");
    ASSERT_NE(stream, 0u) << "cycle " << i << " error " << BASS_ErrorGetCode();
    if (i % 3 == 0) BASS_ChannelPlay(stream, kFalse);
    ASSERT_TRUE(BASS_StreamFree(stream));
  }
  EXPECT_TRUE(WaitUntil([&] { return Count("/proc/self/task") <= threads; }, 20s))
      << Count("/proc/self/task") << " threads, " << threads << " before";
  EXPECT_TRUE(WaitUntil([&] { return Count("/proc/self/fd") <= files; }, 20s))
      << Count("/proc/self/fd") << " descriptors, " << files << " before";
}

// A newer stream need not wait for older creations to give up on a server that does not
// answer: cancelling ends them at once, and closes their connections.
TEST_F(EngineTest, CancellingEndsTheCreationsStillConnecting) {
  BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 120000);  // far past every wait here
  constexpr int kCreations = 3;
  std::vector<std::future<std::pair<HSTREAM, int>>> creations;
  for (int i = 0; i < kCreations; ++i) {
    creations.push_back(std::async(std::launch::async, [this, i] {
      const HSTREAM stream = Open("/hang?n=" + std::to_string(i));
      return std::make_pair(stream, BASS_ErrorGetCode());
    }));
  }
  ASSERT_TRUE(WaitUntil([&] { return ConnectionsTo(server_->Port()) == kCreations; }))
      << ConnectionsTo(server_->Port()) << " connections";

  EXPECT_TRUE(BASS_StreamCancelCreations());
  bool ended = true;
  for (auto& creation : creations)
    ended = creation.wait_for(15s) == std::future_status::ready && ended;
  if (!ended) {
    BASS_Free();  // ends them all, so that the test itself can end
    initialised_ = false;
  }
  ASSERT_TRUE(ended) << "creations still connecting";
  for (auto& creation : creations) {
    const auto [stream, error] = creation.get();
    EXPECT_EQ(stream, 0u);
    EXPECT_EQ(error, BASS_ERROR_TIMEOUT);
  }
  EXPECT_TRUE(WaitUntil([&] { return ConnectionsTo(server_->Port()) == 0; }))
      << ConnectionsTo(server_->Port()) << " connections left open";

  // Streams already made, and creations begun afterwards, are none of its business.
  const HSTREAM playing = Open("/stream?fmt=mp3");
  ASSERT_NE(playing, 0u) << BASS_ErrorGetCode();
  EXPECT_TRUE(BASS_StreamCancelCreations());
  EXPECT_NE(BASS_ChannelGetTags(playing, BASS_TAG_HTTP), std::nullopt);
  EXPECT_TRUE(BASS_StreamFree(playing));
}

}  // namespace
}  // namespace enginetest
