/*
 * Runs one GET on the stream's shared curl multi handle and collects its headers and body into an
 * HlsReply, bounded in bytes and in time. A Collector is the user pointer for all three curl
 * callbacks: the header and body callbacks store into it and record an engine error when a bound
 * is passed, and the progress callback aborts once the stream is dead. FetchWhole drives the multi
 * handle until the transfer ends or the stream dies, then maps the outcome to an engine error,
 * preferring the collector's own over curl's.
 */
#include "engine/real/net/hls/HlsFetch.h"

#include <algorithm>

#include "engine/real/net/CurlDefaults.h"
#include "engine/real/net/HeaderLines.h"
#include "engine/real/net/Network.h"

namespace engine {
namespace {

struct Collector {
  Stream& stream;
  std::size_t limit;
  HeaderLines headers;
  std::string body;
  int error = BASS_OK;
};

size_t OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* collector = static_cast<Collector*>(self);
  const std::size_t bytes = size * count;
  if (collector->headers.Add(std::string_view(data, bytes)) == HeaderLines::Result::kTooLarge) {
    collector->error = BASS_ERROR_MEM;
    // Returning fewer bytes than given makes curl abort the transfer; the error recorded here then
    // wins over curl's in FetchWhole.
    return 0;
  }
  return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* self) {
  auto* collector = static_cast<Collector*>(self);
  const std::size_t bytes = size * count;
  // Zero aborts the transfer at once, without waiting for the next progress call.
  if (collector->stream.Dead()) return 0;
  auto& body = collector->body;
  if (body.size() + bytes > collector->limit) {
    collector->error = BASS_ERROR_MEM;
    return 0;
  }
  // Grown by appends alone, the body's capacity could reach twice the limit.
  if (body.size() + bytes > body.capacity())
    body.reserve(std::min(collector->limit, std::max(2 * body.capacity(), body.size() + bytes)));
  body.append(data, bytes);
  return bytes;
}

int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Collector*>(self)->stream.Dead() ? 1 : 0;
}

}  // namespace

HlsReply FetchWhole(Stream& stream, const std::string& url, std::size_t limit,
                    std::chrono::milliseconds within) {
  HlsReply reply;
  Collector collector{stream, limit, {}, {}};
  CURLcode result = CURLE_OUT_OF_MEMORY;
  CURL* easy = NewStreamRequest(stream.options, url, result);
  CURLM* multi = stream.Multi();
  bool ready = false;
  if (easy && multi) {
    CurlOptions set(easy, url);
    set.Set(CURLOPT_TIMEOUT_MS, static_cast<long>(stream.options.timeoutMs + within.count()))
        .Set(CURLOPT_FAILONERROR, 1L)
        .Set(CURLOPT_HEADERFUNCTION, &OnHeader)
        .Set(CURLOPT_HEADERDATA, &collector)
        .Set(CURLOPT_WRITEFUNCTION, &OnBody)
        .Set(CURLOPT_WRITEDATA, &collector)
        .Set(CURLOPT_NOPROGRESS, 0L)
        .Set(CURLOPT_XFERINFOFUNCTION, &OnProgress)
        .Set(CURLOPT_XFERINFODATA, &collector);
    ready = set.Failure() == CURLE_OK;
    if (!ready) result = set.Failure();
  }
  if (ready && curl_multi_add_handle(multi, easy) == CURLM_OK) {
    int running = 1;
    while (running && !stream.Dead()) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    // Kept when no done message is read, as when the loop left because the stream died.
    result = CURLE_ABORTED_BY_CALLBACK;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    char* effective = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
      reply.url = effective;
    curl_multi_remove_handle(multi, easy);
  }
  curl_easy_cleanup(easy);
  // Without an effective address (setup failed or curl gave none) the requested one is reported.
  if (reply.url.empty()) reply.url = url;
  if (collector.error != BASS_OK)
    reply.error = collector.error;
  else if (result != CURLE_OK)
    reply.error = ErrorForCurl(result);
  reply.headers = collector.headers.Series();
  reply.body = std::move(collector.body);
  return reply;
}

}  // namespace engine
