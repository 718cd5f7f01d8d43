/*
 * Reconnection loop after the first connection: each turn asks Retries, then runs one blocking
 * request whose IcyConnection feeds the shared replay filter.
 */
#include "engine/real/net/icy/IcySource.h"

#include "engine/real/net/Retries.h"

namespace engine {

Producer::Ended IcySource::Run(StreamWriter& writer) {
  Retries retries;
  for (;;) {
    if (stream_->WantsAnotherAttempt()) writer.ConnectionLost(retries.DroppedAt());
    if (!retries.Next(*stream_, url_)) break;
    IcyConnection connection(writer, replay_, true);
    AddressRequest request(stream_, url_, connection, true);
    request.Run();
    // Only a connection that carried audio counts as carried for Retries.
    if (request.CarriedAudio()) retries.Carried();
  }
  return stream_->Dead() ? Ended::kFailed : Ended::kSourceEnded;
}

}  // namespace engine
