/*
 * Reads the titles, station names, format and bitrate of a stream and turns tags into status
 * messages sent on the status path, which callbacks receive as their user data. The callback forms
 * read StreamChannel and IsWmaStream and send with kAnyGeneration; the overloads taking a channel
 * and generation let a worker do the same for its own stream.
 */
#include "stream/Tags.h"

#include <cmath>

#include "stream/SharedState.h"
#include "stream/StatusPath.h"
#include "text/Text.h"

namespace stream {
namespace {

StatusPath& PathOf(void* user) {
  return *static_cast<StatusPath*>(user);
}

bool SendText(StatusPath& path, std::uint64_t generation, std::uint32_t code,
              const std::string& text) {
  // The message points into text, which outlives the call because the send waits until the window
  // has handled it.
  return path.SendStatus(generation, StatusMessage{code, 0, text.c_str()});
}

}  // namespace

void ReadStreamTitle(StatusPath& path) {
  ReadStreamTitle(StreamChannel.load(), IsWmaStream.load(), kAnyGeneration, path);
}

void ReadStreamTitle(HSTREAM channel, bool isWma, std::uint64_t generation, StatusPath& path) {
  // WMA streams carry their title in their own meta tag; the Shoutcast meta text is parsed only
  // for other streams.
  if (isWma) {
    if (auto tag = BASS_ChannelGetTags(channel, BASS_TAG_WMA_META))
      SendText(path, generation, STATUS_TITLE_WMA, std::string(FirstText(*tag)));
    return;
  }
  auto meta = BASS_ChannelGetTags(channel, BASS_TAG_META);
  if (!meta) return;
  if (auto title = ShoutcastTitle(FirstText(*meta)))
    SendText(path, generation, STATUS_TITLE, *title);
}

void OnMetaSync(HSYNC, DWORD, DWORD, void* user) {
  ReadStreamTitle(PathOf(user));
}

void OnWmaChangeSync(HSYNC, DWORD, DWORD, void* user) {
  auto tags = BASS_ChannelGetTags(StreamChannel.load(), BASS_TAG_WMA);
  if (!tags) return;
  for (std::string_view entry : engine::SeriesEntries(*tags)) {
    // A title entry is sent as the station name, which the display adopts only when none is set;
    // an author entry goes as STATUS_INFO, which the display ignores.
    if (text::StartsWith(entry, "title="))
      SendText(PathOf(user), kAnyGeneration, STATUS_STATION_NAME, text::From(entry, 7));
    else if (text::StartsWith(entry, "author="))
      SendText(PathOf(user), kAnyGeneration, STATUS_INFO, text::From(entry, 8));
  }
}

void OnDownloadStatus(const void* buffer, DWORD length, void* user) {
  // Only a call with a buffer and a zero length is passed on, as text; calls carrying data are
  // ignored.
  if (buffer && length == 0)
    PathOf(user).SendStatus(kAnyGeneration,
                            StatusMessage{STATUS_DOWNLOAD, 0, static_cast<const char*>(buffer)});
}

const char* StreamFormatName() {
  return StreamFormatName(StreamChannel.load());
}

const char* StreamFormatName(HSTREAM channel) {
  BASS_CHANNELINFO info{};
  if (!BASS_ChannelGetInfo(channel, &info)) return nullptr;
  return FormatNameOfType(info.ctype);
}

std::int32_t StreamBitrate() {
  return StreamBitrate(StreamChannel.load());
}

std::int32_t StreamBitrate(HSTREAM channel) {
  auto icy = BASS_ChannelGetTags(channel, BASS_TAG_ICY);
  std::optional<std::string> http;
  // The HTTP headers are consulted only when there are no ICY headers.
  if (!icy) http = BASS_ChannelGetTags(channel, BASS_TAG_HTTP);
  const std::string bitrate = BitrateText(icy, http);
  if (!bitrate.empty()) return WholeNumber(bitrate);

  // No header: the decoded byte count of one millisecond.
  const auto bytes =
      static_cast<std::int32_t>(static_cast<DWORD>(BASS_ChannelSeconds2Bytes(channel, 0.001)));
  BASS_CHANNELINFO info{};
  // No channel information, as for channel 0, gives 0.
  if (!BASS_ChannelGetInfo(channel, &info)) return 0;
  switch (info.ctype) {
    case BASS_CTYPE_STREAM_WMA:
    case BASS_CTYPE_STREAM_WMA_MP3:
      // Example: 176 bytes gives 44; 178 gives 44.5, rounded to 44, and 182 gives 45.5, rounded to
      // 46.
      return static_cast<std::int32_t>(std::nearbyint(bytes / 4.0));  // halves to even
    case BASS_CTYPE_STREAM_AAC:
    case BASS_CTYPE_STREAM_MP4:
      return 0;
    default:
      // Example: the 176 bytes per millisecond above are returned unchanged.
      return bytes;
  }
}

}  // namespace stream
