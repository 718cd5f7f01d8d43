// One request of a stream's network thread; every request of the engine is one. Owns the
// shared settings (CurlDefaults.h), the transfer loop that a dying stream leaves at once, the
// status rule, the engine error code for the way the transfer ended and one log line with
// curl's own text when curl failed.
//
// The status rule: an interim 1xx reply and a redirect with a Location go on; any other
// non-2xx reply ends the transfer with BASS_ERROR_HTTP, its status line logged. Body bytes
// before the final 2xx reply (those of a redirect) are ignored.
//
// The quiet rule (Quiet.h), for the requests that carry a playing stream: once a byte has
// arrived, a connection that brings none for longer than the stream's buffer allows ends as
// frozen (BASS_ERROR_TIMEOUT, Frozen()), and its producer connects again while the buffer
// still plays. Until the first byte the connection time-out and the request's own bounds hold.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/real/core/Stream.h"
#include "engine/real/net/CurlDefaults.h"
#include "engine/real/net/HeaderLines.h"

namespace engine {

class CurlRequest {
 public:
  // The final 2xx reply's header block; false ends the transfer (which is then no failure).
  using Reply = std::function<bool(const HeaderLines& headers)>;
  // Body bytes of that reply; false ends the transfer (which is then no failure).
  using Body = std::function<bool(const char* data, std::size_t size)>;

  struct Settings {
    RequestPolicy policy;
    std::vector<std::string> lines;  // request header lines beyond curl's own
    bool icy = false;                // an "ICY 200 OK" status line passes as HTTP's
    long totalMs = 0;                // the whole transfer at most; 0: no bound
    long pollMs = 1000;              // how often a quiet transfer looks at the stream
    std::function<bool()> late;      // true ends the transfer as timed out
    // True while the quiet rule holds; asked as each byte arrives. Empty: never.
    std::function<bool()> endsWhenQuiet;
  };

  // For the requests whose every byte carries the stream.
  static bool Always() { return true; }

  CurlRequest(Stream& stream, std::string url, Settings settings)
      : stream_(stream), url_(std::move(url)), settings_(std::move(settings)) {}
  CurlRequest(const CurlRequest&) = delete;
  CurlRequest& operator=(const CurlRequest&) = delete;

  // BASS_OK when the transfer ended well or a handler ended it, else the engine error code.
  // `reply` may be empty: every 2xx reply is then taken.
  int Run(const Reply& reply, const Body& body);
  // A handler ends the transfer with `error` by calling this and returning false.
  void Fail(int error) {
    if (error_ == BASS_OK) error_ = error;
  }

  const std::string& Url() const { return url_; }
  // The address the reply came from, after redirects.
  const std::string& FinalUrl() const { return finalUrl_; }
  const HeaderLines& Headers() const { return headers_; }
  // The transfer ended by the quiet rule.
  bool Frozen() const { return frozen_; }

 private:
  using Clock = std::chrono::steady_clock;

  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  CURL* Setup(curl_slist* lines, curl_slist* aliases, CURLcode& failure);
  CURLcode Perform(CURL* easy);
  bool HeadersDone();
  void Heard();
  int PollMs() const;
  int Ended(CURLcode result);

  Stream& stream_;
  const std::string url_;
  const Settings settings_;
  std::string finalUrl_;
  const Reply* reply_ = nullptr;
  const Body* body_ = nullptr;
  HeaderLines headers_;
  bool accepted_ = false;                    // the final reply is a 2xx one
  bool stopped_ = false;                     // a handler ended the transfer
  bool frozen_ = false;                      // the quiet rule ended it
  std::chrono::milliseconds quietLimit_{0};  // taken when the last byte arrived
  std::optional<Clock::time_point> quietUntil_;
  int error_ = BASS_OK;
  char curlError_[CURL_ERROR_SIZE] = {};
};

// The engine error code for a failed transfer.
int ErrorForCurl(CURLcode code);

}  // namespace engine
