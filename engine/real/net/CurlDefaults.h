// The curl settings every request of a stream shares, whatever its producer (CurlRequest sets
// them on each): address, schemes, redirects, connection time-out, user agent and trusted
// authorities. Proxies come from the environment, as curl reads them by default. A request
// whose settings curl refuses is not made: it fails with the curl code, and the refused
// option is logged.
#pragma once

#include <curl/curl.h>

#include <string>
#include <type_traits>

#include "engine/real/core/Stream.h"

namespace engine {

// What a request may reach.
struct RequestPolicy {
  const char* schemes = "http,https";  // for the address and every redirect
  // HTTPS may be reached: the peer and its host name are verified, against the authorities
  // SSL_CERT_FILE names when it is set.
  bool tls = true;
};

// Sets options on one easy handle and keeps the first one curl refused; after it no further
// option is set, and the request must not be made.
class CurlOptions {
 public:
  CurlOptions(CURL* easy, const std::string& url) : easy_(easy), url_(url) {}

  template <typename Value>
  CurlOptions& Set(CURLoption option, Value value) {
    // curl reads a long for every number; an int would be read past its end.
    static_assert(!std::is_same_v<Value, int>, "numeric curl options take a long");
    if (failure_ == CURLE_OK) {
      const CURLcode code = curl_easy_setopt(easy_, option, value);
      if (code != CURLE_OK) Refused(option, code);
    }
    return *this;
  }
  // CURLE_OK while every option was set.
  CURLcode Failure() const { return failure_; }

 private:
  void Refused(CURLoption option, CURLcode code);

  CURL* const easy_;
  const std::string& url_;
  CURLcode failure_ = CURLE_OK;
};

// A new easy handle for `url` with those settings. nullptr, with `failure` set, when curl has
// no memory or refused one of them.
CURL* NewStreamRequest(const StreamOptions& options, const std::string& url, CURLcode& failure,
                       const RequestPolicy& policy = {});

}  // namespace engine
