// The MMSH de-framer, the ASF header reader and the script-command reader on any bytes in any
// chunking: payloads never exceed their input, a read header's packet size and texts are
// bounded, the texts handed on are whole, and the padding the data payloads are given stays
// within the budget of the bytes they brought.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/real/net/mmsh/AsfHeader.h"
#include "engine/real/net/mmsh/AsfScript.h"
#include "engine/real/net/mmsh/MmshChunks.h"
#include "engine/real/net/mmsh/PaddingBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t chunk = data[0] % 97 + 1;
  const int scriptStream = data[1] % 128;
  const std::size_t packetSize = (data[0] << 8 | data[1]) % (64 * 1024) + 1;
  data += 2;
  size -= 2;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The body as chunks; each header payload is also read as a header, each data payload as a
  // packet of a script stream.
  engine::MmshChunks chunks;
  engine::AsfScript script(scriptStream);
  std::size_t payloads = 0;
  engine::PaddingBudget budget;
  std::uint64_t received = 0;  // data payloads no longer than a packet, as the session pads
  std::uint64_t padded = 0;
  for (std::size_t at = 0; at < size; at += chunk) {
    chunks.Feed(bytes.data() + at, std::min(chunk, size - at),
                [&](engine::MmshChunks::Type type, std::string_view payload) {
                  payloads += payload.size();
                  if (type == engine::MmshChunks::Type::kHeader) engine::ReadAsfHeader(payload);
                  if (type == engine::MmshChunks::Type::kData && payload.size() <= packetSize) {
                    received += payload.size();
                    if (budget.Take(payload.size(), packetSize)) {
                      if (payload.size() < engine::PaddingBudget::kMinPacketBytes) std::abort();
                      padded += packetSize - payload.size();
                    }
                  }
                  if (type == engine::MmshChunks::Type::kData) {
                    script.Packet(payload, [](engine::ScriptCommand command) {
                      if (command.type.empty()) std::abort();
                    });
                  }
                  return true;
                });
  }
  if (payloads > size) std::abort();
  if (padded > engine::PaddingBudget::kPaddingPerByte * received + packetSize) std::abort();

  // The whole input as a header and as one packet.
  if (const auto header = engine::ReadAsfHeader(bytes)) {
    if (header->packetSize == 0 || header->packetSize > 64 * 1024 || header->size > size)
      std::abort();
    for (const auto& stream : header->streams) {
      if (stream.number < 1 || stream.number > 127) std::abort();
    }
    // No text is kept twice: at most what UTF-16 or a number's bytes become, and the short
    // type each command copies.
    std::size_t kept = 0;
    for (const auto& [name, value] : header->tags) kept += name.size() + value.size();
    for (const auto& command : header->scripts)
      kept += command.type.size() + command.parameter.size();
    const auto types = engine::AsfHeader::kMaxScripts * engine::AsfHeader::kMaxScriptTypeBytes;
    if (kept > header->size * 5 / 2 + types) std::abort();
  }
  script.Packet(bytes, [](engine::ScriptCommand command) {
    if (command.type.size() + command.parameter.size() > 3 * 64 * 1024) std::abort();
  });
  return 0;
}
