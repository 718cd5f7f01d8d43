/*
 * Integration tests of how the player window chooses a station and shows the texts that worker
 * statuses bring. The cases are an empty path, a playlist, a path with no reader or no file, an
 * unreadable playlist, and a path passed to WMOpenSource. The fixture builds the window before
 * each test and clears the engine log, so each test sees only its own calls. It keeps a temporary
 * folder for the playlist files it writes and removes them in TearDown.
 * ExpectRestartThenConnection checks the fixed restart calls at the head of the log, then pumps
 * events until the connection worker, which runs on its own thread, calls StreamCreateURL.
 */
#include <QWidget>
#include <cstdio>

#include "sources/Station.h"
#include "sources/StationSelection.h"
#include "stream/SharedState.h"
#include "stream/StatusPath.h"
#include "tests/integration/ui/WindowFixture.h"
#include "tests/support/TempFolder.h"
#include "text/Text.h"

namespace ui_test {
namespace {

class Station : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Building the window here puts its creation calls into the log before ClearCalls, so they
    // never show in a test's Calls().
    Window();
    ClearCalls();
    // mkdtemp rewrites the XXXXXX in place, so the name must sit in a writable array; folder_
    // takes it only after the assertion passes.
    char folder[] = "/tmp/ui_station_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    // Only files made through Write are unlinked, so rmdir leaves the folder behind if anything
    // else was put in it.
    for (const std::string& file : files_) ::unlink(file.c_str());
    ::rmdir(folder_.c_str());
    WindowTest::TearDown();
  }
  // Returns the full path and records it so TearDown removes the file.
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = folder_ + "/" + name;
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(content.c_str(), file);
    std::fclose(file);
    files_.push_back(path);
    return path;
  }
  // The restart's calls, then the worker's connection to the address.
  void ExpectRestartThenConnection(const std::string& address, HSTREAM previous = 0) {
    // The restart frees the previous channel handle, 0 when no stream was current; with previous
    // 77 the second call expected is "StreamFree(77)".
    const std::vector<std::string> restart = {
        "Stop", "StreamFree(" + std::to_string(previous) + ")", "Stop", "Start", "GetVolume"};
    const auto calls = Calls();
    ASSERT_GE(calls.size(), restart.size());
    // Only the first five calls are compared, because later calls come from the worker thread at a
    // time of its own; that is why the connection is awaited by pumping.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5), restart);
    EXPECT_TRUE(PumpUntil([&] { return CalledWith("StreamCreateURL(" + address + ","); }))
        << address;
  }

  std::string folder_;
  std::vector<std::string> files_;
};

TEST_F(Station, NoPathTakesTheBuiltInStationAndShowsIt) {
  Window().OpenStation("");
  EXPECT_EQ(Text("Label4"), "KELVO FM");
  EXPECT_EQ(Text("Label3"), QString::fromUtf8("Kelvo Fm Türkiye 105.0"));
  EXPECT_EQ(player_->StreamUrl(), sources::DefaultStreamUrl());
  EXPECT_EQ(player_->SiteAddress(), sources::StationSiteUrl());
  ExpectRestartThenConnection(sources::DefaultStreamUrl());
}

TEST_F(Station, APlaylistChoosesTheStationWithoutTouchingTheLines) {
  const std::string path =
      Write("LIST.PLS", "[playlist]\nFile1=http://127.0.0.1:8000/live\nTitle1=Radyo Test\n");
  // Publishes 77 as the current channel so the restart must free it, as the expected
  // StreamFree(77) shows.
  StreamChannel.store(77);
  Window().OpenStation(path);
  // With a playlist the two lines are emptied rather than filled; the playlist's title reaches
  // only the player's StationName.
  EXPECT_EQ(Text("Label4"), "");
  EXPECT_EQ(Text("Label3"), "");
  EXPECT_EQ(player_->StationName(), "Radyo Test");
  ExpectRestartThenConnection("http://127.0.0.1:8000/live", 77);
}

TEST_F(Station, NoReaderForThePathStartsAWorkerWithoutAddress) {
  // Two cases: an extension with no reader, even though its content looks like a playlist entry,
  // and a file that does not exist.
  for (const std::string& path :
       {Write("station.txt", "File1=http://x/\n"), folder_ + "/absent.m3u"}) {
    ClearCalls();
    // The first pass leaves a new current channel, so the handle the restart must free is read
    // again on each pass.
    const HSTREAM previous = StreamChannel.load();
    Window().OpenStation(path);
    EXPECT_EQ(player_->StreamUrl(), "") << path;
    ExpectRestartThenConnection("", previous);
  }
}

TEST_F(Station, AnUnreadablePlaylistEndsTheSelectionBeforeTheRestart) {
  ::chmod(folder_.c_str(), 0755);
  const std::string path = Write("locked.m3u", "http://127.0.0.1/\n");
  ::chmod(path.c_str(), 0);
  player_->SetStationTexts({"", "http://playing/", ""});
  // Passes only when OpenStation throws InputError before any engine call and leaves StreamUrl
  // empty; returning normally fails.
  EXPECT_TRUE(RunUnprivileged([&] {
    try {
      Window().OpenStation(path);
    } catch (const sources::InputError&) {
      return Calls().empty() && player_->StreamUrl().empty();
    }
    return false;
  }));
}

TEST_F(Station, AHandedOverPathIsSelected) {
  const std::string path = Write("x.asx", "<ref href=\"http://127.0.0.1:9/a\"/>\n");
  Window().WMOpenSource(path);
  ExpectRestartThenConnection("http://127.0.0.1:9/a");
}

// Statuses arrive through the window's status send, as a worker's do.
TEST_F(Station, StatusesDriveTheTwoLines) {
  // Sends a status as a worker would; the returned bool tells whether the status path accepted it,
  // and each send is asserted.
  const auto send = [this](std::uint32_t code, std::int32_t value, const char* text = nullptr) {
    return player_->StatusPath().SendStatus(stream::kAnyGeneration, {code, value, text});
  };
  ShowWindow();
  ASSERT_TRUE(send(STATUS_CONNECTING, 0));
  EXPECT_EQ(Text("Label4"), QString::fromUtf8("Bağlanıyor..."));
  EXPECT_EQ(Text("Label3"), QString::fromUtf8("Kelvo Fm Türkiye 105.0"));

  // The spy records how many paints happen and what Label4 holds at each one, showing the
  // buffering text is painted during the send itself.
  int paints = 0;
  QString painted;
  PaintSpy spy([&] { ++paints, painted = Text("Label4"); });
  Control<QWidget>("Label4")->installEventFilter(&spy);
  ASSERT_TRUE(send(STATUS_BUFFERING, 42));
  EXPECT_EQ(paints, 1) << "painted at once, not at the next idle moment";
  EXPECT_EQ(painted, QString::fromUtf8("Yükleniyor... 42%"));
  Control<QWidget>("Label4")->removeEventFilter(&spy);

  // With the station texts emptied, the first name status sets Label4, and its trailing spaces are
  // dropped.
  player_->SetStationTexts({});
  ASSERT_TRUE(send(STATUS_STATION_NAME, 0, "R&B Radyo  "));
  EXPECT_EQ(Text("Label4"), "R&B Radyo");
  ASSERT_TRUE(send(STATUS_STATION_NAME, 0, "Other"));
  EXPECT_EQ(Text("Label4"), "R&B Radyo") << "a name once adopted stays";
  ASSERT_TRUE(send(STATUS_TITLE, 0, "Tom & Jerry - Song"));
  EXPECT_EQ(Text("Label3"), "Tom & Jerry - Song");
}

TEST_F(Station, TitlesShowAsUtf8OrCodePage1254) {
  // The same text comes in as UTF-8 bytes and as code page 1254 bytes; the window must show both
  // the same way.
  const auto title = [this](const char* bytes) {
    return player_->StatusPath().SendStatus(stream::kAnyGeneration, {STATUS_TITLE, 0, bytes});
  };
  const QString expected = QString::fromUtf8("Şarkı Gönül");
  ASSERT_TRUE(
      title("\xC5\x9E"
            "ark\xC4\xB1 G\xC3\xB6n\xC3\xBCl"));  // UTF-8
  EXPECT_EQ(Text("Label3"), expected);
  ASSERT_TRUE(
      title("\xDE"
            "ark\xFD G\xF6n\xFCl"));  // code page 1254
  EXPECT_EQ(Text("Label3"), expected);
  ASSERT_TRUE(title("Caf\xE9"));  // not valid UTF-8: code page 1254
  EXPECT_EQ(Text("Label3"), QString::fromUtf8("Café"));
}

}  // namespace
}  // namespace ui_test
