/*
 * Runs bodies through RunGuarded on a fresh Stream. An escaping exception must mark that stream
 * failed with a matching error code, while a normal return must change nothing.
 */
#include "engine/real/core/ThreadGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

namespace engine {
namespace {

std::shared_ptr<Stream> NewStream() {
  StreamOptions options;
  options.url = "http://127.0.0.1/guarded";
  return std::make_shared<Stream>(1, options);
}

// What a thread of the stream throws ends that stream with a code, never the process.
TEST(ThreadGuard, AFailureOnAStreamsThreadEndsOnlyThatStream) {
  struct Case {
    void (*body)();
    int error;
  };
  // bad_alloc maps to the memory error. Any other exception, including a thrown non-class value,
  // maps to the unknown one.
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, BASS_ERROR_MEM},
      {[] { throw std::runtime_error("broken"); }, BASS_ERROR_UNKNOWN},
      {[] { throw 7; }, BASS_ERROR_UNKNOWN},
  };
  for (const auto& c : cases) {
    auto stream = NewStream();
    std::thread([&] { RunGuarded(*stream, LogArea::kNet, c.body); }).join();
    // A deadline of now makes WaitFor report the phase already reached, without waiting.
    EXPECT_EQ(stream->WaitFor(Stream::Phase::kReady, std::chrono::steady_clock::now()),
              Stream::Phase::kFailed);
    EXPECT_EQ(stream->Error(), c.error);
    char byte = 0;
    EXPECT_EQ(stream->ring.Read(&byte, 1), -1) << "the decoder must see the stream end";
  }
}

TEST(ThreadGuard, ABodyThatReturnsLeavesTheStreamAsItWas) {
  auto stream = NewStream();
  bool ran = false;
  RunGuarded(*stream, LogArea::kDecode, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(stream->WaitFor(Stream::Phase::kReady, std::chrono::steady_clock::now()),
            Stream::Phase::kConnecting);
}

}  // namespace
}  // namespace engine
