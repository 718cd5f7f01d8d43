// A window stand-in and a scripted engine for the stream tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fake/FakeEngine.h"
#include "stream/SharedState.h"
#include "stream/StationState.h"
#include "stream/StatusCodes.h"
#include "stream/StatusPath.h"

namespace stream_test {

// The player's station state as plain values. Records every line and label change in order:
// "status:text", "title:text", "kbps:text", "hz:text", "repaint".
class RecordingStation : public stream::StationState {
 public:
  void SetStatusLine(const std::string& text) override { Add("status:" + text), statusLine = text; }
  void SetTitleLine(const std::string& text) override { Add("title:" + text), titleLine = text; }
  void SetKbps(const std::string& text) override { Add("kbps:" + text), kbps = text; }
  void SetHz(const std::string& text) override { Add("hz:" + text), hz = text; }
  void RepaintStatusLine() override { Add("repaint"); }
  const std::string& StationName() const override { return stationName; }
  const std::string& SiteAddress() const override { return siteAddress; }
  void SetStationName(const std::string& name) override { stationName = name; }
  void SetSiteAddress(const std::string& address) override { siteAddress = address; }
  void SetNowPlaying(const std::string& title) override { nowPlaying = title; }
  void SetChannel(HSTREAM channel) override { StreamChannel.store(channel); }
  void SetWmaStream(bool isWma) override { IsWmaStream.store(isWma); }
  const BASS_CHANNELINFO& ChannelInfo() const override { return channelInfo; }
  void SetChannelInfo(const BASS_CHANNELINFO& info) override { channelInfo = info; }
  void WorkerEnded(std::uint64_t generation) override {
    if (generation == worker) worker = 0;
  }

  std::vector<std::string> events;
  std::string statusLine, titleLine, kbps = "0 kbps aac", hz = "0 Hz";
  std::string stationName, siteAddress, nowPlaying;
  BASS_CHANNELINFO channelInfo{};
  std::uint64_t worker = 0;  // the last worker started while it runs

 private:
  void Add(std::string event) { events.push_back(std::move(event)); }
};

// A delivered status as "code" or "code:value" or "code:text".
std::string Describe(const stream::StatusMessage& message);

// Installs a fresh fake engine, resets the shared stream state, opens a status path to the
// recording station and taps the statuses it delivers.
class StreamTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One worker run on this (the window's) thread, as the newest worker.
  void RunWorker(const std::string& address = "http://127.0.0.1/stream");
  // A worker started on its own thread, as the player starts one.
  void StartWorker(const std::string& address);
  // Processes window events until done() or about five seconds have passed.
  bool PumpUntil(const std::function<bool()>& done);

  std::shared_ptr<engine::FakeEngine> engine_ = std::make_shared<engine::FakeEngine>();
  RecordingStation station_;
  stream::StatusPath* path_ = nullptr;  // never freed, as the player's
  std::vector<std::string> statuses_;
};

// A queued creation of a stream with these tags (blocks end with the extra NUL themselves).
engine::FakeEngine::Creation StreamWith(HSTREAM handle, std::map<DWORD, std::string> tags = {});

}  // namespace stream_test
