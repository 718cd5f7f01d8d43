/*
 * Feeds StatusMessage values straight into a StatusDisplay bound to a RecordingStation, then
 * checks the lines, names and repaint requests it records. The Handle helper defaults the value to
 * zero and the text to null, so each test passes only what its code uses. The tests cover
 * connection and buffering messages, trimming titles and cutting them to 58 characters, when a
 * station name is adopted, and codes that must change nothing.
 */
#include <gtest/gtest.h>

#include "StreamFixture.h"
#include "sources/Station.h"
#include "stream/StatusDisplay.h"

namespace stream_test {
namespace {

using stream::StatusMessage;
using Events = std::vector<std::string>;

class StatusDisplayTest : public testing::Test {
 protected:
  void Handle(std::uint32_t code, std::int32_t value = 0, const char* text = nullptr) {
    display_.Handle(StatusMessage{code, value, text});
  }
  RecordingStation station_;
  stream::StatusDisplay display_{station_};
};

TEST_F(StatusDisplayTest, ConnectingNoServiceAndBuffering) {
  Handle(STATUS_CONNECTING);
  Handle(STATUS_BUFFERING, 42);
  Handle(STATUS_BUFFERING, -1);
  Handle(STATUS_NO_SERVICE);
  // Each buffering status sets the status line with its percentage, even a negative one, and is
  // followed by a repaint, while connecting and no-service set the line alone; the first event
  // sets the title line to the slogan.
  EXPECT_EQ(station_.events,
            (Events{std::string("title:") + sources::StationSlogan, "status:Ba\xF0lan\xFDyor...",
                    "status:Y\xFCkleniyor... 42%", "repaint", "status:Y\xFCkleniyor... -1%",
                    "repaint", "status:Servis Yok"}));
}

TEST_F(StatusDisplayTest, TitleIsTrimmedThenCutTo58) {
  const std::string seventy(70, 'x');
  Handle(STATUS_TITLE, 0, seventy.c_str());
  EXPECT_EQ(station_.nowPlaying, std::string(58, 'x'));
  EXPECT_EQ(station_.titleLine, station_.nowPlaying);

  // Trailing blanks go before the cut, so a blank at position 58 survives at the end.
  const std::string spaced = std::string(57, 'a') + " " + std::string(10, 'b') + "   ";
  Handle(STATUS_TITLE_WMA, 0, spaced.c_str());
  EXPECT_EQ(station_.nowPlaying, std::string(57, 'a') + " ");
  EXPECT_EQ(station_.titleLine, station_.nowPlaying);
}

TEST_F(StatusDisplayTest, EmptyOrNullTitleKeepsTheLine) {
  Handle(STATUS_TITLE, 0, "Artist - Song  ");
  EXPECT_EQ(station_.titleLine, "Artist - Song");
  // Empty, all-blank and null titles each clear now-playing but leave the title line from the last
  // real title.
  for (const char* empty : {"", "   ", static_cast<const char*>(nullptr)}) {
    for (std::uint32_t code : {STATUS_TITLE, STATUS_TITLE_WMA}) {
      station_.nowPlaying = "old";
      Handle(code, 0, empty);
      EXPECT_EQ(station_.nowPlaying, "");
      EXPECT_EQ(station_.titleLine, "Artist - Song");
    }
  }
}

TEST_F(StatusDisplayTest, StationNameIsAdoptedOnlyWhileEmpty) {
  Handle(STATUS_STATION_NAME, 0, "Radio\tOne \t  ");
  EXPECT_EQ(station_.stationName, "Radio\tOne \t");  // only the blanks after the last tab go
  EXPECT_EQ(station_.statusLine, "Radio\tOne \t");

  // A second name is refused because stationName is already set.
  Handle(STATUS_STATION_NAME, 0, "Other");
  EXPECT_EQ(station_.stationName, "Radio\tOne \t");

  // A name already set with trailing blanks is trimmed and shown when any name status arrives, and
  // the incoming text is ignored.
  station_.stationName = "Set By Selection  ";
  Handle(STATUS_STATION_NAME, 0, "Other");
  EXPECT_EQ(station_.stationName, "Set By Selection");
  EXPECT_EQ(station_.statusLine, "Set By Selection");
}

TEST_F(StatusDisplayTest, NullStationNameShowsTheEmptyName) {
  Handle(STATUS_STATION_NAME, 0, nullptr);
  EXPECT_EQ(station_.stationName, "");
  EXPECT_EQ(station_.events, Events{"status:"});
}

TEST_F(StatusDisplayTest, IgnoredCodesChangeNothing) {
  for (std::uint32_t code : {STATUS_INFO, 5u, STATUS_DOWNLOAD, 9u, 0x80000000u, 0xFFFFFFFFu})
    Handle(code, 7, "text");
  EXPECT_TRUE(station_.events.empty());
  EXPECT_EQ(station_.stationName, "");
  EXPECT_EQ(station_.nowPlaying, "");
}

}  // namespace
}  // namespace stream_test
