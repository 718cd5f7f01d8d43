// What the status display and the connection worker write: the status line, the title line,
// the two format labels, the station texts, the title, the current stream and the worker's end.
//
// Implemented by the player (player::Player), which owns these values and tells the window and
// the desktop's media controls of each change; called only on the window's thread. Texts are
// 8-bit code page 1254 bytes, exactly as they came from their source; the window converts them
// for drawing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/bass.h"

namespace stream {

class StationState {
 public:
  virtual ~StationState() = default;

  virtual void SetStatusLine(const std::string& text) = 0;  // status or station name
  virtual void SetTitleLine(const std::string& text) = 0;   // slogan or title
  virtual void SetKbps(const std::string& text) = 0;        // bitrate and format
  virtual void SetHz(const std::string& text) = 0;          // sample rate and channel mode
  virtual void RepaintStatusLine() = 0;  // show the status line now, not at the next idle

  virtual const std::string& StationName() const = 0;
  virtual const std::string& SiteAddress() const = 0;
  virtual void SetStationName(const std::string& name) = 0;
  virtual void SetSiteAddress(const std::string& address) = 0;
  // The latest title, at most kNowPlayingMax characters (stream/StatusDisplay.h).
  virtual void SetNowPlaying(const std::string& title) = 0;

  // The current stream: StreamChannel and IsWmaStream (stream/SharedState.h) hold it for the
  // engine's callbacks; the player stores it there.
  virtual void SetChannel(HSTREAM channel) = 0;
  virtual void SetWmaStream(bool isWma) = 0;
  // The channel information record the sample rate and channel mode are shown from.
  virtual const BASS_CHANNELINFO& ChannelInfo() const = 0;
  virtual void SetChannelInfo(const BASS_CHANNELINFO& info) = 0;
  // The worker of this generation has ended (whether it plays or not).
  virtual void WorkerEnded(std::uint64_t generation) = 0;
};

}  // namespace stream
