/*
 * Runs one GET through CurlRequest and gathers its whole body into a WholeBody, allowing the
 * stream's connection time-out plus `within` in all; afterwards the frozen flag, final address and
 * header series are taken from the request.
 */
#include "engine/real/net/WholeBody.h"

#include <algorithm>

#include "engine/real/net/CurlRequest.h"

namespace engine {

WholeBody FetchWhole(Stream& stream, const std::string& url, std::size_t limit,
                     std::chrono::milliseconds within) {
  CurlRequest::Settings settings;
  settings.totalMs = static_cast<long>(stream.options.timeoutMs + within.count());
  settings.endsWhenQuiet = CurlRequest::Always;
  CurlRequest request(stream, url, std::move(settings));
  WholeBody reply;
  auto& body = reply.body;
  reply.error = request.Run({}, [&](const char* data, std::size_t size) {
    // Checked before appending, so the body never exceeds `limit`: with limit 100 and 90 bytes
    // held, a 20-byte chunk fails the GET.
    if (body.size() + size > limit) {
      request.Fail(BASS_ERROR_MEM);
      return false;
    }
    // Grown by appends alone, the body's capacity could reach twice the limit.
    if (body.size() + size > body.capacity())
      body.reserve(std::min(limit, std::max(2 * body.capacity(), body.size() + size)));
    body.append(data, size);
    return true;
  });
  reply.frozen = request.Frozen();
  reply.url = request.FinalUrl();
  reply.headers = request.Headers().Series();
  return reply;
}

}  // namespace engine
