// The keeper of the sound device: a lost device is replaced by another of its kind, the mix
// goes on into nothing meanwhile, and the keeper ends promptly whatever it is doing.
#include "engine/real/output/DeviceKeeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace engine {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 8000;

// What the fake devices share with the test.
struct Board {
  std::atomic<int> opened{0};
  std::atomic<int> refused{0};
  std::atomic<bool> refuse{false};
  std::atomic<bool> polledLoss{false};
  std::atomic<std::uint64_t> filled{0};
  std::mutex mutex;
  std::function<void()> lost;  // of the latest device, guarded by mutex
};

Board* board = nullptr;

class FakeDevice final : public OutputDevice {
 public:
  static std::unique_ptr<OutputDevice> Open(const DeviceRequest& request, std::string& error) {
    if (board->refuse) {
      ++board->refused;
      error = "refused";
      return nullptr;
    }
    ++board->opened;
    std::lock_guard lock(board->mutex);
    board->lost = request.lost;
    return std::make_unique<FakeDevice>();
  }
  void Start() override {}
  bool Lost() const override { return board->polledLoss; }
  Opener OfItsKind() const override { return &FakeDevice::Open; }
  std::string Name() const override { return "the fake"; }
};

void CountFrames(void*, std::int16_t*, std::size_t frames, std::uint64_t) {
  board->filled += frames;
}

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class DeviceKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board = &board_;
    DeviceRequest request;
    request.rate = kRate;
    request.periodFrames = 256;
    request.fill = &CountFrames;
    std::string error;
    keeper_ = DeviceKeeper::Open(request, &FakeDevice::Open, error);
    ASSERT_TRUE(keeper_) << error;
  }
  void TearDown() override {
    keeper_.reset();
    board = nullptr;
  }

  void ReportLoss() {
    std::lock_guard lock(board_.mutex);
    board_.lost();
  }

  Board board_;
  std::unique_ptr<DeviceKeeper> keeper_;
};

// While no device opens, the mix goes on at about the output's pace and the keeper says since
// when nothing is heard; once one opens, the silence is over.
TEST_F(DeviceKeeperTest, ALostDeviceIsReplacedAndTheMixGoesOnMeanwhile) {
  for (const bool polled : {false, true}) {
    SCOPED_TRACE(polled ? "found lost by polling" : "reported lost");
    board_.refuse = true;
    board_.filled = 0;
    board_.refused = 0;
    const int opened = board_.opened;
    if (polled)
      board_.polledLoss = true;
    else
      ReportLoss();
    ASSERT_TRUE(WaitUntil([&] { return keeper_->SilentSince() != 0; }));
    board_.polledLoss = false;
    std::this_thread::sleep_for(1500ms);
    // Attempts after 0.1, 0.35, 0.85 and 1.35 s; generous bounds for a loaded machine.
    EXPECT_GE(board_.refused, 2);
    EXPECT_LE(board_.refused, 6);
    EXPECT_GT(board_.filled, std::uint64_t{kRate} / 2) << "the mix stopped with the device";
    EXPECT_LT(board_.filled, std::uint64_t{kRate} * 3);
    board_.refuse = false;
    EXPECT_TRUE(WaitUntil([&] { return keeper_->SilentSince() == 0; }));
    EXPECT_EQ(board_.opened, opened + 1);
  }
}

TEST_F(DeviceKeeperTest, EndsPromptlyWhileNoDeviceOpens) {
  board_.refuse = true;
  ReportLoss();
  ASSERT_TRUE(WaitUntil([&] { return board_.refused > 0; }));
  const auto before = std::chrono::steady_clock::now();
  keeper_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

}  // namespace
}  // namespace engine
