// What the window does with each WM_STATUS_UPDATE: the texts of its status and title lines,
// the station name it adopts and the title it keeps.
#pragma once

#include <cstddef>
#include <string>

#include "stream/StationState.h"
#include "stream/StatusCodes.h"

namespace stream {

constexpr std::size_t kNowPlayingMax = 58;

// Written against StationState so that it runs without a window in tests. Window's thread
// only.
class StatusDisplay {
 public:
  explicit StatusDisplay(StationState& station) : station_(station) {}

  // The handling of one status: codes 0-3, 6 and 7 change texts; 4, 5, 8 and above nothing.
  void Handle(const StatusMessage& message);

 private:
  void ShowTitle(const char* text);
  StationState& station_;
};

}  // namespace stream
