#include "engine/real/net/CurlRequest.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/real/net/Quiet.h"

namespace engine {

int ErrorForCurl(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return BASS_ERROR_NONET;
    case CURLE_OPERATION_TIMEDOUT:
      return BASS_ERROR_TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return BASS_ERROR_SSL;
    case CURLE_HTTP_RETURNED_ERROR:
      return BASS_ERROR_HTTP;
    // "Received HTTP/0.9": the server's answer is no HTTP or ICY reply at all.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
      return BASS_ERROR_FILEFORM;
    case CURLE_OUT_OF_MEMORY:
      return BASS_ERROR_MEM;
    default:
      return BASS_ERROR_FILEOPEN;
  }
}

int CurlRequest::Run(const Reply& reply, const Body& body) {
  reply_ = &reply;
  body_ = &body;
  curl_slist* lines = nullptr;
  for (const auto& line : settings_.lines) lines = curl_slist_append(lines, line.c_str());
  // Any "ICY <code>" line passes as a status line; its real code is read from the line.
  curl_slist* aliases = settings_.icy ? curl_slist_append(nullptr, "ICY ") : nullptr;
  CURLcode result = CURLE_OUT_OF_MEMORY;
  CURL* easy = Setup(lines, aliases, result);
  if (easy) result = Perform(easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(lines);
  curl_slist_free_all(aliases);
  if (finalUrl_.empty()) finalUrl_ = url_;
  reply_ = nullptr;
  body_ = nullptr;
  return Ended(result);
}

// nullptr, with `failure` set, when the request cannot be made as configured.
CURL* CurlRequest::Setup(curl_slist* lines, curl_slist* aliases, CURLcode& failure) {
  CURL* easy = NewStreamRequest(stream_.options, url_, failure, settings_.policy);
  if (!easy) return nullptr;
  CurlOptions set(easy, url_);
  set.Set(CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader)
      .Set(CURLOPT_HEADERDATA, this)
      .Set(CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody)
      .Set(CURLOPT_WRITEDATA, this)
      .Set(CURLOPT_NOPROGRESS, 0L)
      .Set(CURLOPT_XFERINFOFUNCTION, &CurlRequest::OnProgress)
      .Set(CURLOPT_XFERINFODATA, this)
      .Set(CURLOPT_ERRORBUFFER, curlError_);
  if (lines) set.Set(CURLOPT_HTTPHEADER, lines);
  // Shoutcast servers answer "ICY 200 OK"; curl would take it for an HTTP/0.9 body.
  if (aliases) set.Set(CURLOPT_HTTP200ALIASES, aliases);
  if (settings_.totalMs > 0) set.Set(CURLOPT_TIMEOUT_MS, settings_.totalMs);
  if (set.Failure() == CURLE_OK) return easy;
  failure = set.Failure();
  curl_easy_cleanup(easy);
  return nullptr;
}

// The stream's multi handle drives the transfer, so that a dying stream ends it at once.
CURLcode CurlRequest::Perform(CURL* easy) {
  CURLM* multi = stream_.Multi();
  if (!multi || curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  int running = 1;
  bool late = false;
  while (running && !stream_.Dead() && !(late = settings_.late && settings_.late())) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    // After the perform: what already waits on the socket is no quiet.
    if (running && (frozen_ = quietUntil_ && Clock::now() >= *quietUntil_)) break;
    if (running) curl_multi_poll(multi, nullptr, 0, PollMs(), nullptr);
  }
  int left = 0;
  CURLcode result = late || frozen_ ? CURLE_OPERATION_TIMEDOUT : CURLE_ABORTED_BY_CALLBACK;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  char* effective = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    finalUrl_ = effective;
  curl_multi_remove_handle(multi, easy);
  return result;
}

// Wakes on time to tell a frozen connection, however seldom the transfer looks otherwise.
int CurlRequest::PollMs() const {
  long wait = settings_.pollMs;
  if (quietUntil_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*quietUntil_ - Clock::now());
    wait = std::clamp<long>(left.count() + 1, 1, wait);
  }
  return static_cast<int>(wait);
}

// A byte arrived; measured once its handler returned, since a full ring holds the handler
// back, and that is no silence of the server's.
void CurlRequest::Heard() {
  if (!settings_.endsWhenQuiet || !settings_.endsWhenQuiet()) {
    quietUntil_.reset();
    return;
  }
  quietLimit_ = QuietLimit(stream_);
  quietUntil_ = Clock::now() + quietLimit_;
}

int CurlRequest::Ended(CURLcode result) {
  if (error_ != BASS_OK) return error_;
  if (stopped_ || result == CURLE_OK) return BASS_OK;
  if (frozen_) {
    if (LogEnabled())
      Log(LogArea::kNet, LogLevel::kWarning,
          url_ + ": no byte for " + std::to_string(quietLimit_.count()) +
              " ms, the connection is taken for frozen");
    return BASS_ERROR_TIMEOUT;
  }
  if (!stream_.Dead() && LogEnabled()) {
    Log(LogArea::kNet, LogLevel::kWarning,
        url_ + ": " + (*curlError_ ? curlError_ : curl_easy_strerror(result)) + " (curl " +
            std::to_string(result) + ")");
  }
  return ErrorForCurl(result);
}

size_t CurlRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<CurlRequest*>(self);
  const std::size_t bytes = size * count;
  request->Heard();
  switch (request->headers_.Add(std::string_view(data, bytes))) {
    case HeaderLines::Result::kMore:
      return bytes;
    case HeaderLines::Result::kComplete:
      if (!request->HeadersDone()) return 0;
      request->Heard();  // the reply handler may have begun the stream
      return bytes;
    case HeaderLines::Result::kTooLarge:
      request->Fail(BASS_ERROR_MEM);
      return 0;
  }
  return 0;
}

// The blank line after a reply's headers: a redirect goes on, an error ends the transfer.
bool CurlRequest::HeadersDone() {
  const int status = headers_.Status();
  if (status >= 100 && status < 200) return true;
  if (status >= 300 && status < 400 && headers_.Value("location")) return true;
  if (status < 200 || status >= 300) {
    if (LogEnabled())
      Log(LogArea::kNet, LogLevel::kWarning,
          url_ + ": the server answered \"" + headers_.Lines().front().substr(0, 200) + "\"");
    Fail(BASS_ERROR_HTTP);
    return false;
  }
  accepted_ = true;
  if (!*reply_ || (*reply_)(headers_)) return true;
  stopped_ = true;
  return false;
}

size_t CurlRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<CurlRequest*>(self);
  const std::size_t bytes = size * count;
  if (request->stream_.Dead()) return 0;
  if (request->accepted_ && !(*request->body_)(data, bytes)) {
    request->stopped_ = true;
    return 0;
  }
  request->Heard();
  return bytes;
}

int CurlRequest::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<CurlRequest*>(self)->stream_.Dead() ? 1 : 0;
}

}  // namespace engine
