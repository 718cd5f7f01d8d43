#include "stream/SharedState.h"

std::atomic<HSTREAM> StreamChannel{0};
std::atomic<bool> IsWmaStream{false};

namespace stream {
namespace {
std::atomic<std::uint64_t> newestGeneration{0};
}  // namespace

std::uint64_t CurrentGeneration() {
  return newestGeneration.load();
}
std::uint64_t NextGeneration() {
  return newestGeneration.fetch_add(1) + 1;
}

void ResetStreamState() {
  NextGeneration();
  StreamChannel.store(0);
  IsWmaStream.store(false);
}

}  // namespace stream
