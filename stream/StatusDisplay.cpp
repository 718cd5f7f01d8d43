#include "stream/StatusDisplay.h"

#include "sources/Station.h"
#include "text/Text.h"

namespace stream {
namespace {

// Code page 1254 texts: "Bağlanıyor..." and "Yükleniyor... ".
constexpr const char* kConnecting = "Ba\xF0lan\xFDyor...";
constexpr const char* kNoService = "Servis Yok";
constexpr const char* kBuffering = "Y\xFCkleniyor... ";

std::string TextOf(const char* text) {
  return text ? std::string(text) : std::string();
}

}  // namespace

void StatusDisplay::Handle(const StatusMessage& message) {
  switch (message.code) {
    case STATUS_CONNECTING:
      session_.SetLabel3(sources::StationSlogan);
      session_.SetLabel4(kConnecting);
      break;
    case STATUS_NO_SERVICE:
      session_.SetLabel4(kNoService);
      break;
    case STATUS_BUFFERING:
      session_.SetLabel4(kBuffering + std::to_string(message.value) + "%");
      session_.RepaintLabel4();
      break;
    case STATUS_STATION_NAME: {
      // The first name wins: one a station source or an earlier status gave is kept.
      std::string name = session_.StationName();
      if (name.empty()) name = TextOf(message.text);
      text::TrimTrailingSpaces(name);
      session_.SetLabel4(name);
      session_.SetStationName(name);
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
  if (title.size() > kNowPlayingMax) title.resize(kNowPlayingMax);
  if (!title.empty()) session_.SetLabel3(title);
  session_.SetNowPlaying(title);
}

}  // namespace stream
