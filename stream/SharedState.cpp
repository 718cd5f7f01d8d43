/*
 * Defines the two stream atomics, both starting at no stream.
 */
#include "stream/SharedState.h"

std::atomic<HSTREAM> StreamChannel{0};
std::atomic<bool> IsWmaStream{false};

namespace stream {

void ResetStreamState() {
  StreamChannel.store(0);
  IsWmaStream.store(false);
}

}  // namespace stream
