/*
 * Builds the curl easy handle every stream request starts from. NewStreamRequest chains
 * CurlOptions::Set calls, which stop setting options after the first one curl refuses and keep its
 * code, then checks that code once at the end.
 */
#include "engine/real/net/CurlDefaults.h"

#include <cstdlib>

#include "engine/Log.h"

namespace engine {
namespace {

// A long, since CurlOptions::Set rejects an int for a numeric option.
constexpr long kMaxRedirects = 5;

}  // namespace

// Keeps the code so Failure reports it and later Set calls do nothing. Logs the option's curl name
// when curl knows it, otherwise its number.
void CurlOptions::Refused(CURLoption option, CURLcode code) {
  failure_ = code;
  if (!LogEnabled()) return;
  const curl_easyoption* known = curl_easy_option_by_id(option);
  Log(LogArea::kNet, LogLevel::kWarning,
      url_ + ": not requested, curl refused the option " +
          (known ? std::string(known->name) : std::to_string(option)) + ": " +
          curl_easy_strerror(code) + " (curl " + std::to_string(code) + ")");
}

CURL* NewStreamRequest(const StreamOptions& options, const std::string& url, CURLcode& failure,
                       const RequestPolicy& policy) {
  CURL* easy = curl_easy_init();
  if (!easy) {
    failure = CURLE_OUT_OF_MEMORY;
    return nullptr;
  }
  CurlOptions set(easy, url);
  // One refusal anywhere in the chain skips the remaining options, so a single check after all of
  // them is enough.
  set.Set(CURLOPT_URL, url.c_str())
      .Set(CURLOPT_PROTOCOLS_STR, policy.schemes)
      .Set(CURLOPT_REDIR_PROTOCOLS_STR, policy.schemes)
      .Set(CURLOPT_FOLLOWLOCATION, 1L)
      .Set(CURLOPT_MAXREDIRS, kMaxRedirects)
      .Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.timeoutMs))
      .Set(CURLOPT_USERAGENT, options.agent.c_str())
      .Set(CURLOPT_NOSIGNAL, 1L)
      .Set(CURLOPT_BUFFERSIZE, 16384L);
  if (policy.tls) {
    // curl's defaults, stated: a request that cannot have them is not made.
    set.Set(CURLOPT_SSL_VERIFYPEER, 1L).Set(CURLOPT_SSL_VERIFYHOST, 2L);
    // The usual OpenSSL override of the trusted authorities; the packaged libcurl pins its own
    // bundle path otherwise.
    if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle)
      set.Set(CURLOPT_CAINFO, bundle);
  }
  // The handle is freed here, so a caller given nullptr has nothing to clean up.
  if (set.Failure() != CURLE_OK) {
    failure = set.Failure();
    curl_easy_cleanup(easy);
    return nullptr;
  }
  return easy;
}

}  // namespace engine
