// A window stand-in and a scripted engine for the stream tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fake/FakeEngine.h"
#include "stream/Session.h"
#include "stream/SharedState.h"
#include "stream/StatusCodes.h"

namespace stream_test {

// The session as plain values. Records every label change in order: "4:text", "3:text",
// "kbps:text", "hz:text", "repaint4".
class RecordingSession : public stream::Session {
 public:
  void SetLabel4(const std::string& text) override { Add("4:" + text), label4 = text; }
  void SetLabel3(const std::string& text) override { Add("3:" + text), label3 = text; }
  void SetKbps(const std::string& text) override { Add("kbps:" + text), kbps = text; }
  void SetHz(const std::string& text) override { Add("hz:" + text), hz = text; }
  void RepaintLabel4() override { Add("repaint4"); }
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
  std::string label4, label3, kbps = "0 kbps aac", hz = "0 Hz";
  std::string stationName, siteAddress, nowPlaying;
  BASS_CHANNELINFO channelInfo{};
  std::uint64_t worker = 0;  // the last worker started while it runs

 private:
  void Add(std::string event) { events.push_back(std::move(event)); }
};

// A delivered status as "code" or "code:value" or "code:text".
std::string Describe(const stream::StatusMessage& message);

// Installs a fresh fake engine, resets the shared stream state, attaches the session as the
// window and taps the statuses the window receives.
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
  RecordingSession session_;
  std::vector<std::string> statuses_;
};

// A queued creation of a stream with these tags (blocks end with the extra NUL themselves).
engine::FakeEngine::Creation StreamWith(HSTREAM handle, std::map<DWORD, std::string> tags = {});

}  // namespace stream_test
