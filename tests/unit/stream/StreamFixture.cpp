/*
 * Sets up each stream test: installs the fake engine as backend, clears the shared stream state
 * and opens a status path to the recording station. Every status the path delivers is tapped into
 * statuses_ as text. TearDown undoes these steps in reverse, removing the tap before closing the
 * path.
 */
#include "StreamFixture.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "stream/SharedState.h"
#include "stream/StatusPath.h"
#include "stream/Worker.h"

namespace stream_test {

std::string Describe(const stream::StatusMessage& message) {
  std::string out = std::to_string(message.code);
  // Buffering statuses print their value instead of their text, e.g. the code followed by ":42";
  // other codes add ":text" only when the text is not null.
  if (message.code == STATUS_BUFFERING) return out + ":" + std::to_string(message.value);
  if (message.text) out += std::string(":") + message.text;
  return out;
}

void StreamTest::SetUp() {
  engine::SetBackend(engine_);
  stream::ResetStreamState();
  path_ = &stream::StatusPath::Open(station_);
  path_->SetStatusTap(
      [this](const stream::StatusMessage& message) { statuses_.push_back(Describe(message)); });
}

void StreamTest::TearDown() {
  path_->SetStatusTap(nullptr);
  path_->Close();
  engine::SetBackend(nullptr);
}

void StreamTest::RunWorker(const std::string& address) {
  // Taking a fresh generation and storing it as the worker before the run on this thread lets
  // WorkerEnded reset it to zero when the run ends.
  const std::uint64_t generation = path_->NextGeneration();
  station_.worker = generation;
  stream::StreamThread(address, generation, *path_);
}

void StreamTest::StartWorker(const std::string& address) {
  station_.worker = stream::StartWorker(address, *path_).generation;
}

bool StreamTest::PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Serving events for up to 10 ms per pass lets sends queued by worker threads run here between
    // checks.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

engine::FakeEngine::Creation StreamWith(HSTREAM handle, std::map<DWORD, std::string> tags) {
  engine::FakeEngine::Creation creation;
  creation.handle = handle;
  creation.script.tags = std::move(tags);
  return creation;
}

}  // namespace stream_test
