// One worker run, step by step, against the scripted engine. The run happens on the window's
// thread here, so every send is a direct call and the order is deterministic.
#include <gtest/gtest.h>

#include "StreamFixture.h"
#include "sources/Station.h"
#include "stream/SharedState.h"
#include "stream/StatusDisplay.h"

namespace stream_test {
namespace {

using namespace std::string_literals;
using Strings = std::vector<std::string>;

// Expected texts kept as raw bytes, because the worker's texts are compared byte for byte.
const std::string kConnecting = "status:Ba\xF0lan\xFDyor...";
const std::string kSlogan = "title:"s + sources::StationSlogan;
// For example, Buffering(80) is the third station event of a run that has downloaded 800 of 1000
// bytes.
std::string Buffering(int percent) {
  return "status:Y\xFCkleniyor... " + std::to_string(percent) + "%";
}

// Queue builds the creation for handle 42 and hands back its script to be adjusted. Run queues the
// creation only then, so edits made through the returned reference before Run take effect.
class WorkerTest : public StreamTest {
 protected:
  static constexpr HSTREAM kHandle = 42;
  // The reference points into queued_ and holds only until the next Queue call replaces it.
  engine::FakeEngine::StreamScript& Queue(std::map<DWORD, std::string> tags = {}) {
    queued_ = StreamWith(kHandle, std::move(tags));
    return queued_.script;
  }
  void Run() {
    engine_->QueueCreation(queued_);
    RunWorker();
  }
  // The logged engine calls whose names start with one of prefixes, in order.
  Strings CallsOf(std::initializer_list<const char*> prefixes) const {
    // The check rfind(prefix, 0) == 0 is a starts-with test. A call matching two prefixes is
    // listed twice, in the engine's log order.
    Strings picked;
    for (const auto& call : engine_->Calls())
      for (const char* prefix : prefixes)
        if (call.rfind(prefix, 0) == 0) picked.push_back(call);
    return picked;
  }
  int Count(const std::string& status) const {
    return static_cast<int>(std::count(statuses_.begin(), statuses_.end(), status));
  }
  engine::FakeEngine::Creation queued_;
};

// The old handle 7 is freed both as a stream and as music before the new stream is created. The
// statuses then come in order: start, server text, buffering, name, bitrate and title. After the
// title event, the station name is shown again as the status.
TEST_F(WorkerTest, SuccessfulConnection) {
  StreamChannel.store(7);
  auto& script = Queue({{BASS_TAG_ICY, "icy-name:Radio X\0icy-br:128\0\0"s},
                        {BASS_TAG_META, "StreamTitle='Song';\0"s}});
  script.filePositions = {
      {BASS_FILEPOS_END, {1000}}, {BASS_FILEPOS_DOWNLOAD, {800}}, {BASS_FILEPOS_CURRENT, {0}}};
  queued_.downloadTexts = {"ICY 200 OK"};
  Run();

  // 800 of 1000 bytes gives 80, which is above 75, so the buffering loop ends after one pass.
  EXPECT_EQ(statuses_,
            (Strings{"0", "8:ICY 200 OK", "2:80", "3:Radio X", "4:bitrate: 128", "7:Song"}));
  EXPECT_EQ(station_.events,
            (Strings{kSlogan, kConnecting, Buffering(80), "repaint", "status:Radio X",
                     "kbps:128 kbps mp3", "hz:44100 Hz Stereo ", "title:Song", "status:Radio X"}));
  EXPECT_EQ(
      CallsOf({"StreamFree", "MusicFree", "StreamCreateURL", "ChannelSetSync", "ChannelPlay"}),
      (Strings{"StreamFree(7)", "MusicFree(7)", "StreamCreateURL(http://127.0.0.1/stream,9699328)",
               "ChannelSetSync(42,4)", "ChannelSetSync(42,12)", "ChannelPlay(42,0)"}));
  EXPECT_EQ(StreamChannel.load(), kHandle);
  EXPECT_FALSE(IsWmaStream.load());
  EXPECT_EQ(station_.stationName, "Radio X");
  EXPECT_EQ(station_.siteAddress, sources::DefaultStreamUrl());
  EXPECT_EQ(station_.nowPlaying, "Song");
}

// A creation returning handle 0 gives only statuses 0 and 1. StreamChannel is cleared even though
// it held 7, while IsWmaStream keeps its stored true. No tag, sync or play call follows, and the
// site address stays empty.
TEST_F(WorkerTest, FailedConnectionReportsNoServiceAndNothingElse) {
  StreamChannel.store(7);
  IsWmaStream.store(true);
  engine_->QueueCreation(engine::FakeEngine::Creation{});  // handle 0: the creation fails
  RunWorker();

  EXPECT_EQ(statuses_, (Strings{"0", "1"}));
  EXPECT_EQ(station_.events, (Strings{kSlogan, kConnecting, "status:Servis Yok"}));
  EXPECT_EQ(StreamChannel.load(), 0u);
  EXPECT_TRUE(IsWmaStream.load());
  EXPECT_TRUE(CallsOf({"ChannelGetTags", "ChannelSetSync", "ChannelPlay"}).empty());
  EXPECT_TRUE(station_.siteAddress.empty());
}

// 750 of 1000 gives 75 and the loop goes on; 760 gives 76 and the loop ends. Each pass makes the
// same four position queries, which the expected call list shows twice.
TEST_F(WorkerTest, BufferingGoesOnAt75AndEndsAt76) {
  Queue().filePositions = {
      {BASS_FILEPOS_END, {1000}}, {BASS_FILEPOS_DOWNLOAD, {750, 760}}, {BASS_FILEPOS_CURRENT, {0}}};
  Run();
  EXPECT_EQ(Count("2:75"), 1);
  EXPECT_EQ(Count("2:76"), 1);
  EXPECT_EQ(CallsOf({"StreamGetFilePosition"}),
            (Strings{"StreamGetFilePosition(42,2)", "StreamGetFilePosition(42,2)",
                     "StreamGetFilePosition(42,1)", "StreamGetFilePosition(42,0)",
                     "StreamGetFilePosition(42,2)", "StreamGetFilePosition(42,2)",
                     "StreamGetFilePosition(42,1)", "StreamGetFilePosition(42,0)"}));
}

// The figures in these cases fit (download - current) * 100 / end. Here (0 - 105) * 100 / 1000 =
// -10.5, shown as -10. A negative value ends the loop after one pass.
TEST_F(WorkerTest, NegativeProgressIsShownAndEndsTheLoop) {
  Queue().filePositions = {
      {BASS_FILEPOS_END, {1000}}, {BASS_FILEPOS_DOWNLOAD, {0}}, {BASS_FILEPOS_CURRENT, {105}}};
  Run();
  EXPECT_EQ(Count("2:-10"), 1);  // truncated toward zero
  EXPECT_EQ(station_.events[2], Buffering(-10));
  EXPECT_EQ(CallsOf({"StreamGetFilePosition(42,2)"}).size(), 2u);
}

// A failing END query (empty queue) or an END of 0 ends the loop before any percentage is worked
// out, so no division by zero happens. The headers are still read and the stream still plays.
TEST_F(WorkerTest, AFailingOrZeroEndPositionEndsTheLoopWithoutStatus) {
  for (std::deque<QWORD> end : {std::deque<QWORD>{}, std::deque<QWORD>{0}}) {
    // Statuses and calls from the previous case are cleared, so each END case is judged on its
    // own.
    statuses_.clear();
    engine_->ClearCalls();
    Queue({{BASS_TAG_ICY, "icy-name:N\0\0"s}}).filePositions = {
        {BASS_FILEPOS_END, end}, {BASS_FILEPOS_DOWNLOAD, {10}}, {BASS_FILEPOS_CURRENT, {0}}};
    Run();
    EXPECT_EQ(statuses_, (Strings{"0", "3:N"}));  // the run goes on after the loop
    EXPECT_EQ(CallsOf({"ChannelPlay"}), Strings{"ChannelPlay(42,0)"});
  }
}

// Buffering is read from the WMA buffer position alone: 50 goes on and 90 ends the loop. The name
// and author carry the "1: " and "2: " prefixes. Status 6 holds the metadata block only up to its
// first NUL, and three syncs are set instead of two.
TEST_F(WorkerTest, WmaStream) {
  Queue({{BASS_TAG_WMA, "WMFSDKVersion=12\0\0"s},
         {BASS_TAG_WMA_META, "title=Wma Radio\0author=Someone\0Title=no\0\0"s}})
      .filePositions = {{BASS_FILEPOS_END, {1000}}, {BASS_FILEPOS_WMA_BUFFER, {50, 90}}};
  Run();
  EXPECT_EQ(statuses_,
            (Strings{"0", "2:50", "2:90", "3:1: Wma Radio", "4:2: Someone", "6:title=Wma Radio"}));
  EXPECT_TRUE(IsWmaStream.load());
  EXPECT_TRUE(CallsOf({"StreamGetFilePosition(42,1)", "StreamGetFilePosition(42,0)"}).empty());
  EXPECT_EQ(
      CallsOf({"ChannelSetSync"}),
      (Strings{"ChannelSetSync(42,65793)", "ChannelSetSync(42,65792)", "ChannelSetSync(42,4)"}));
  EXPECT_EQ(station_.stationName, "1: Wma Radio");
}

// Only the first block found, taken in the order ICY, HTTP, OGG, is searched. An ICY block without
// icy-name therefore hides the HTTP name. Names are matched with their exact case, and the value
// keeps its leading blank.
TEST_F(WorkerTest, HeaderBlocksAreTakenInOrderIcyHttpOgg) {
  struct Case {
    std::map<DWORD, std::string> tags;
    const char* name;
  };
  const Case cases[] = {
      {{{BASS_TAG_ICY, "icy-name:I\0\0"s},
        {BASS_TAG_HTTP, "icy-name:H\0\0"s},
        {BASS_TAG_OGG, "icy-name:O\0\0"s}},
       "3:I"},
      {{{BASS_TAG_ICY, "x:1\0\0"s}, {BASS_TAG_HTTP, "icy-name:H\0\0"s}}, nullptr},
      {{{BASS_TAG_HTTP, "icy-name:H\0\0"s}, {BASS_TAG_OGG, "icy-name:O\0\0"s}}, "3:H"},
      {{{BASS_TAG_OGG, "icy-name:O\0\0"s}}, "3:O"},
      {{{BASS_TAG_ICY, "icy-name: Spaced\0\0"s}}, "3: Spaced"},  // the blank stays
      {{{BASS_TAG_ICY, "ICY-NAME:Caps\0Icy-Br:128\0\0"s}}, nullptr},
  };
  for (const auto& c : cases) {
    statuses_.clear();
    Queue(c.tags);
    Run();
    const Strings expected = c.name ? Strings{"0", c.name} : Strings{"0"};
    EXPECT_EQ(statuses_, expected);
  }
}

// The kbps label joins the bitrate with the format name. The hz label joins the frequency with
// Mono for one channel and Stereo for any other count. The bitrate status keeps the raw value, so
// "icy-br: 128" gives two blanks. When info fails, the format name is empty and the zeroed record
// shows 0 Hz.
TEST_F(WorkerTest, BitrateAndRateLabels) {
  struct Case {
    DWORD chans;
    bool infoOk;
    const char* kbps;
    const char* hz;
  };
  const Case cases[] = {
      {1, true, "kbps:128 kbps mp3", "hz:22050 Hz Mono "},
      {2, true, "kbps:128 kbps mp3", "hz:22050 Hz Stereo "},
      {6, true, "kbps:128 kbps mp3", "hz:22050 Hz Stereo "},
      {1, false, "kbps:128 kbps ", "hz:0 Hz Stereo "},  // the record keeps its zeros
  };
  for (const auto& c : cases) {
    station_.events.clear();
    // Reset so that the failing-info case sees zeros rather than the previous run's record.
    station_.channelInfo = BASS_CHANNELINFO{};
    auto& script = Queue({{BASS_TAG_ICY, "icy-br: 128\0\0"s}});
    script.info.freq = 22050;
    script.info.chans = c.chans;
    script.infoOk = c.infoOk;
    Run();
    EXPECT_EQ(Count("4:bitrate:  128"), 1);
    // Events 0 and 1 are the slogan and the connecting text. This script has no file positions, so
    // no buffering event comes between them and the labels.
    const Strings format{station_.events[2], station_.events[3]};
    EXPECT_EQ(format, (Strings{c.kbps, c.hz}));
    statuses_.clear();
  }
}

// No bitrate header means the worker leaves the station's kbps and hz labels as they were.
TEST_F(WorkerTest, NoBitrateHeaderLeavesTheFormatLabels) {
  Queue({{BASS_TAG_ICY, "icy-name:N\0\0"s}});
  Run();
  EXPECT_EQ(station_.kbps, "0 kbps aac");
  EXPECT_EQ(station_.hz, "0 Hz");
}

// An empty site address becomes the built-in address, which also serves as the station name and
// the status line. Values already set are kept, and the status line then shows the chosen name.
TEST_F(WorkerTest, StationNameAndSiteDefaultToTheBuiltInAddress) {
  Queue();
  Run();
  EXPECT_EQ(station_.siteAddress, sources::DefaultStreamUrl());
  EXPECT_EQ(station_.stationName, sources::DefaultStreamUrl());
  EXPECT_EQ(station_.statusLine, sources::DefaultStreamUrl());

  station_.siteAddress = "http://site";
  station_.stationName = "Chosen";
  Queue();
  Run();
  EXPECT_EQ(station_.siteAddress, "http://site");
  EXPECT_EQ(station_.statusLine, "Chosen");
}

}  // namespace
}  // namespace stream_test
