/*
 * Runs one plain-HTTP request with the given header lines on the stream's multi handle, polling
 * until the transfer ends or the stream dies. The header callback decides whether the reply is
 * accepted, and only then does OnBody hand body bytes to the caller's Body. A false from Body
 * stops the transfer without counting as an error. The outcome prefers an error set by a callback,
 * then a deliberate stop or success, then the curl result mapped to an engine error.
 */
#include "engine/real/net/mmsh/MmshRequest.h"

#include "engine/real/net/CurlDefaults.h"
#include "engine/real/net/Network.h"

namespace engine {
namespace {

// Windows Media servers speak plain HTTP only.
constexpr RequestPolicy kMmshPolicy{"http", false};

}  // namespace

MmshRequest::Outcome MmshRequest::Run(const Body& body) {
  body_ = &body;
  curl_slist* request = nullptr;
  for (const auto& line : lines_) request = curl_slist_append(request, line.c_str());
  CURLcode result = CURLE_OUT_OF_MEMORY;
  CURL* easy = NewStreamRequest(stream_.options, url_, result, kMmshPolicy);
  CURLM* multi = stream_.Multi();
  bool ready = false;
  if (easy && multi) {
    CurlOptions set(easy, url_);
    set.Set(CURLOPT_HTTPHEADER, request)
        .Set(CURLOPT_HEADERFUNCTION, &MmshRequest::OnHeader)
        .Set(CURLOPT_HEADERDATA, this)
        .Set(CURLOPT_WRITEFUNCTION, &MmshRequest::OnBody)
        .Set(CURLOPT_WRITEDATA, this)
        .Set(CURLOPT_NOPROGRESS, 0L)
        .Set(CURLOPT_XFERINFOFUNCTION, &MmshRequest::OnProgress)
        .Set(CURLOPT_XFERINFODATA, this);
    ready = set.Failure() == CURLE_OK;
    if (!ready) result = set.Failure();
  }
  if (ready && curl_multi_add_handle(multi, easy) == CURLM_OK) {
    int running = 1;
    while (running && !stream_.Dead()) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      // Waits at most 1000 ms, so the Dead check above runs about once a second even on a silent
      // connection.
      if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    // Stays an abort when no done message is read, as when the loop left because the stream died.
    result = CURLE_ABORTED_BY_CALLBACK;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);
  }
  curl_easy_cleanup(easy);
  curl_slist_free_all(request);
  body_ = nullptr;
  if (error_ != BASS_OK) return {error_};
  // stopped_ comes before result because returning 0 from OnBody makes curl fail the write, and
  // that failure is the caller's own stop.
  if (stopped_ || result == CURLE_OK) return {BASS_OK};
  return {ErrorForCurl(result)};
}

size_t MmshRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<MmshRequest*>(self);
  const std::size_t bytes = size * count;
  switch (request->headers_.Add(std::string_view(data, bytes))) {
    case HeaderLines::Result::kMore:
      return bytes;
    case HeaderLines::Result::kTooLarge:
      request->error_ = BASS_ERROR_MEM;
      return 0;
    case HeaderLines::Result::kComplete:
      break;
  }
  const int status = request->headers_.Status();
  // Interim 1xx replies and redirects carrying a Location pass without being accepted, so OnBody
  // discards their bodies.
  if (status >= 100 && status < 200) return bytes;
  if (status >= 300 && status < 400 && request->headers_.Value("location")) return bytes;
  if (status < 200 || status >= 300) {
    request->error_ = BASS_ERROR_HTTP;
    return 0;
  }
  request->accepted_ = true;
  return bytes;
}

size_t MmshRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<MmshRequest*>(self);
  const std::size_t bytes = size * count;
  if (request->stream_.Dead()) return 0;
  // Body bytes of a reply not yet accepted are read and thrown away.
  if (!request->accepted_) return bytes;
  if ((*request->body_)(data, bytes)) return bytes;
  request->stopped_ = true;
  return 0;
}

int MmshRequest::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<MmshRequest*>(self)->stream_.Dead() ? 1 : 0;
}

}  // namespace engine
