// The replay filter on any two connections in any pieces: what is heard is the first
// connection whole, then the second one less a start that was dropped; and on small inputs
// the start dropped is the one the plain definition gives, deciding again at every piece (the
// earliest place in the history whose rest agrees with what is held, waited for while longer
// than what is held). Either connection may be a short part of the input repeated, so that
// small inputs reach histories of silence and repeated blocks as long as the history.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/real/net/icy/ReplayFilter.h"

namespace {

using engine::ReplayFilter;

// All but the part's last byte repeated to `size`, then that byte: silence, or repeated
// blocks, that ends differently.
std::string Tiled(std::string_view part, std::size_t size) {
  std::string bytes;
  if (part.empty()) return bytes;
  const std::string_view repeated = part.substr(0, part.size() - 1);
  while (!repeated.empty() && bytes.size() < size)
    bytes.append(repeated.substr(0, size - bytes.size()));
  return bytes + part.back();
}

// The bytes dropped, by the definition, fed `next` in pieces of `piece`: the earliest place of
// the history whose rest agrees with what is held decides (each place is compared only as far
// as needed, and never twice over the same bytes, to keep this quick enough to run often).
std::size_t DroppedByDefinition(std::string_view history, std::string_view next,
                                std::size_t piece) {
  if (history.empty()) return 0;
  const std::size_t wanted = std::min(ReplayFilter::kProbeBytes, history.size());
  std::vector<std::size_t> compared(history.size(), 0);  // how far each place agrees
  std::vector<bool> differs(history.size(), false);
  for (std::size_t held = std::min(piece, next.size());;
       held = std::min(held + piece, next.size())) {
    const bool force = held == next.size();  // the connection ended
    if (held >= wanted || force) {
      const std::size_t probe = std::min(wanted, held);
      if (probe == 0) return 0;
      std::size_t at = 0;
      for (; at + probe <= history.size(); ++at) {
        const std::size_t until = std::min(history.size() - at, held);
        while (!differs[at] && compared[at] < until) {
          differs[at] = history[at + compared[at]] != next[compared[at]];
          ++compared[at];
        }
        if (!differs[at]) break;
      }
      if (at + probe > history.size()) return 0;
      const std::size_t length = history.size() - at;
      if (held >= length || force) return std::min(length, held);
    }
    if (force) return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const unsigned flags = data[0];
  std::size_t piece = (flags & 0x0F) + 1;
  if (flags & 0x10) piece *= 4096;
  const std::size_t split = (data[1] | data[2] << 8) % (size - 2);
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  std::string first(rest.substr(0, split));
  std::string next(rest.substr(split));
  // Tiled, the first connection fills the history and the second goes on past it: a byte
  // that differs comes late, where a whole history of places agrees until then.
  if (flags & 0x20) first = Tiled(first, ReplayFilter::kHistoryBytes + 1000);
  if (flags & 0x40) next = Tiled(next, ReplayFilter::kHistoryBytes + 4096);

  ReplayFilter filter;
  std::string heard;
  const ReplayFilter::Sink sink = [&](const char* bytes, std::size_t n) {
    heard.append(bytes, n);
    return true;
  };
  const auto now = ReplayFilter::Clock::now();  // no piece waits past the hold time
  // The history is kept the same in any pieces; a few keep the runs quick.
  const std::size_t firstPiece = std::max(piece, first.size() / 16);
  for (std::size_t at = 0; at < first.size(); at += firstPiece)
    filter.Feed(first.data() + at, std::min(firstPiece, first.size() - at), sink, now);
  filter.Reconnected(now);
  for (std::size_t at = 0; at < next.size(); at += piece)
    filter.Feed(next.data() + at, std::min(piece, next.size() - at), sink, now);
  filter.ConnectionEnded(sink);

  const std::size_t dropped = filter.Dropped();
  if (dropped > next.size() || heard.size() != first.size() + next.size() - dropped ||
      std::string_view(heard).substr(0, first.size()) != first ||
      std::string_view(heard).substr(first.size()) != std::string_view(next).substr(dropped))
    std::abort();
  if (first.size() + next.size() <= 1024) {
    const std::string_view history = std::string_view(first).substr(
        first.size() - std::min(first.size(), ReplayFilter::kHistoryBytes));
    if (dropped != DroppedByDefinition(history, next, piece)) std::abort();
  }
  return 0;
}
