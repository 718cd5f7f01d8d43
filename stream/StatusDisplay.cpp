/*
 * Turns each status message into calls on the station state: the slogan and connecting text,
 * buffering progress, the adopted station name, and a trimmed and capped title.
 */
#include "stream/StatusDisplay.h"

#include "sources/Station.h"
#include "stream/StatusTexts.h"
#include "text/Text.h"

namespace stream {
namespace {

// Statuses may carry no text; a null pointer becomes an empty string, since constructing a
// std::string from null is undefined.
std::string TextOf(const char* text) {
  return text ? std::string(text) : std::string();
}

}  // namespace

void StatusDisplay::Handle(const StatusMessage& message) {
  switch (message.code) {
    case STATUS_CONNECTING:
      station_.SetTitleLine(sources::StationSlogan);
      station_.SetStatusLine(kConnectingText);
      break;
    case STATUS_NO_SERVICE:
      station_.SetStatusLine(kNoServiceText);
      break;
    case STATUS_BUFFERING:
      // Example: value 40 shows the buffering text followed by "40%", repainted now rather than at
      // the next idle.
      station_.SetStatusLine(kBufferingText + std::to_string(message.value) + "%");
      station_.RepaintStatusLine();
      break;
    case STATUS_STATION_NAME: {
      // The first name wins: one a station source or an earlier status gave is kept.
      std::string name = station_.StationName();
      // Example: with no name yet and text "Radio  ", both the status line and the stored name
      // become "Radio".
      if (name.empty()) name = TextOf(message.text);
      text::TrimTrailingSpaces(name);
      station_.SetStatusLine(name);
      station_.SetStationName(name);
      break;
    }
    case STATUS_TITLE_WMA:
    case STATUS_TITLE:
      ShowTitle(message.text);
      break;
    default:  // STATUS_INFO, 5, STATUS_DOWNLOAD and anything above: nothing to show
      break;
  }
}

void StatusDisplay::ShowTitle(const char* text) {
  std::string title = TextOf(text);
  text::TrimTrailingSpaces(title);
  // Example: a 70-character title keeps its first 58; an empty title leaves the title line as it
  // was but still reaches SetNowPlaying, clearing the kept title.
  if (title.size() > kNowPlayingMax) title.resize(kNowPlayingMax);
  if (!title.empty()) station_.SetTitleLine(title);
  station_.SetNowPlaying(title);
}

}  // namespace stream
