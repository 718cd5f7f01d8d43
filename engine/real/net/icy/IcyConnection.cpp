/*
 * Turns one HTTP/ICY connection's body into stream audio and titles. Body bytes pass through an
 * IcyReader, which takes out the metadata blocks, then through the shared ReplayFilter, and only
 * then reach the StreamWriter. Start must come before Body, because it builds the reader from this
 * reply's icy-metaint. The first connection publishes its headers and sizes the ring; a
 * reconnection only tells the writer and the filter that audio comes again.
 */
#include "engine/real/net/icy/IcyConnection.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Log.h"

namespace engine {
namespace {

// Leading digits of a header value ("128", "128,128", "bitrate=128;channels=2").
int Kbps(std::string_view text) {
  // from_chars stops at the first non-digit, so "128,128" gives 128; with no leading digit the
  // value stays 0, which callers treat as unknown.
  int kbps = 0;
  std::from_chars(text.data(), text.data() + text.size(), kbps);
  return kbps;
}

// 0 when no header names it.
int BitrateFromHeaders(const HeaderLines& headers) {
  // Names are tried in this order; one whose value is zero or not numeric falls through to the
  // next name.
  for (const char* name : {"icy-br", "ice-bitrate", "x-audiocast-bitrate"}) {
    if (auto value = headers.Value(name); value && Kbps(*value) > 0) return Kbps(*value);
  }
  if (auto info = headers.Value("ice-audio-info")) {
    // The +8 skips "bitrate=", so "channels=2;bitrate=128" gives 128.
    const auto at = info->find("bitrate=");
    if (at != std::string::npos && Kbps(std::string_view(*info).substr(at + 8)) > 0)
      return Kbps(std::string_view(*info).substr(at + 8));
  }
  return 0;
}

std::optional<std::uint64_t> ContentLength(const HeaderLines& headers) {
  // Only the parse error is checked, so digits followed by other text still count; a missing or
  // non-numeric value gives nullopt.
  const auto value = headers.Value("content-length");
  std::uint64_t length = 0;
  if (!value ||
      std::from_chars(value->data(), value->data() + value->size(), length).ec != std::errc())
    return std::nullopt;
  return length;
}

}  // namespace

void IcyConnection::Start(const std::string& url, const HeaderLines& headers) {
  // Every connection counts its metadata interval from its own first byte.
  icy_ = std::make_unique<IcyReader>(ParseMetaInt(headers.Value("icy-metaint")).value_or(0));
  if (!again_) {
    Publish(url, headers);
    return;
  }
  // The first reply's headers stay the stream's; this one only carries its audio on.
  if (LogEnabled()) Log(LogArea::kNet, LogLevel::kInfo, url + ": connected again");
  // Reconnected must come before this connection's first Body, because it sets the filter holding
  // the new bytes and starts its one-second hold clock.
  writer_.ConnectionBack();
  replay_.Reconnected(std::chrono::steady_clock::now());
}

void IcyConnection::Publish(const std::string& url, const HeaderLines& headers) {
  // A bitrate of 0 is passed on when no header names one.
  writer_.SizeRing(BitrateFromHeaders(headers));
  const auto metaint = ParseMetaInt(headers.Value("icy-metaint"));
  const std::string contentType = headers.Value("content-type").value_or("");
  if (LogEnabled()) {
    Log(LogArea::kNet, LogLevel::kInfo,
        url + ": " + headers.Lines().front().substr(0, 200) + ", content type \"" + contentType +
            "\", " +
            (metaint ? "metadata every " + std::to_string(*metaint) + " bytes" : "no metadata"));
  }
  // Metadata is flagged only when icy-metaint parsed to a usable interval.
  writer_.PublishHeaders(headers.IsIcy(), headers.Series(), contentType, ContentLength(headers),
                         metaint.has_value());
}

bool IcyConnection::Body(const char* data, std::size_t size) {
  // One time for the whole piece, so every byte of it is judged against the same hold deadline.
  const auto now = std::chrono::steady_clock::now();
  // False from the writer goes back through the filter and the reader, and that stops the feed.
  const ReplayFilter::Sink deliver = [this](const char* audio, std::size_t n) {
    return Deliver(audio, n);
  };
  return icy_->Feed(
      data, size,
      [&](const char* audio, std::size_t n) { return replay_.Feed(audio, n, deliver, now); },
      [this](std::string text) { Title(std::move(text)); });
}

void IcyConnection::Ended() {
  // Bytes the filter still holds are dropped as replay or passed on; the result is not used.
  replay_.ConnectionEnded([this](const char* audio, std::size_t n) { return Deliver(audio, n); });
}

// A reconnection's first block names the title again; only a different one is news.
void IcyConnection::Title(std::string text) {
  const bool first = !titleSeen_;
  titleSeen_ = true;
  // Only a reconnection's first title that equals the writer's current one is skipped; every later
  // block's title goes to Tag, even when unchanged.
  if (again_ && first && writer_.CurrentTag(BASS_TAG_META) == text) return;
  writer_.Tag(BASS_TAG_META, std::move(text), BASS_SYNC_META);
}

}  // namespace engine
