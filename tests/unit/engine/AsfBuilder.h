// Builds the ASF and MMSH bytes the readers are tested on: header objects, data packets with
// one payload, and MMSH chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/real/net/mmsh/AsfBytes.h"

namespace enginetest {

// Writes the low `width` bytes of value, least significant first, and drops the higher bytes. For
// example, Le(0x161, 2) gives 0x61, 0x01.
inline std::string Le(std::uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

inline std::string Bytes(const engine::asf::Guid& guid) {
  return std::string(guid.begin(), guid.end());
}

// Each ASCII character becomes a UTF-16LE unit (the character, then a zero byte), followed by a
// two-byte zero terminator. So "ab" becomes 6 bytes.
inline std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out + std::string(2, '\0');
}

inline std::string Object(const engine::asf::Guid& guid, const std::string& body) {
  // The 8-byte size counts the whole object, including the 24 bytes of GUID and size in front of
  // the body.
  return Bytes(guid) + Le(24 + body.size(), 8) + body;
}

inline std::string FileProperties(std::uint32_t packetSize) {
  return Object(engine::asf::kFileProperties,
                std::string(68, '\0') + Le(packetSize, 4) + Le(packetSize, 4) + Le(64000, 4));
}

inline std::string StreamProperties(int number, const engine::asf::Guid& type,
                                    std::uint32_t bytesPerSecond = 0) {
  const std::string wave = Le(0x161, 2) + Le(2, 2) + Le(44100, 4) + Le(bytesPerSecond, 4);
  // Layout after the stream type: 16 zero bytes, a zero 8-byte offset, the wave length (12), a
  // zero length, the stream number in two bytes, 4 zero bytes, then the wave data.
  return Object(engine::asf::kStreamProperties, Bytes(type) + std::string(16, '\0') + Le(0, 8) +
                                                    Le(wave.size(), 4) + Le(0, 4) + Le(number, 2) +
                                                    Le(0, 4) + wave);
}

inline std::string ContentDescription(const std::string& title, const std::string& author) {
  // Five 2-byte lengths follow: title, author and three zero ones. The lengths include the UTF-16
  // terminators, so "ab" counts 6.
  return Object(engine::asf::kContentDescription, Le(Utf16(title).size(), 2) +
                                                      Le(Utf16(author).size(), 2) + Le(0, 6) +
                                                      Utf16(title) + Utf16(author));
}

// A script command object: the types as UTF-16 texts, then each command as (time in ms, type
// index, parameter).
struct HeaderCommand {
  std::uint32_t timeMs;
  std::size_t type;
  std::string parameter;
};
inline std::string ScriptCommands(const std::vector<std::string>& types,
                                  const std::vector<HeaderCommand>& commands) {
  const auto text = [](const std::string& ascii) {
    const std::string units = Utf16(ascii);
    // Lengths here count 16-bit units including the terminator, so "ab" gives 3.
    return Le(units.size() / 2, 2) + units;
  };
  // Layout: 16 zero bytes, then the command count, then the type count, each two bytes.
  std::string body = std::string(16, '\0') + Le(commands.size(), 2) + Le(types.size(), 2);
  for (const auto& type : types) body += text(type);
  for (const auto& command : commands)
    body += Le(command.timeMs, 4) + Le(command.type, 2) + text(command.parameter);
  return Object(engine::asf::kScriptCommand, body);
}

inline std::string Header(const std::vector<std::string>& objects) {
  std::string body;
  for (const auto& object : objects) body += object;
  // 30 is the GUID (16), the size (8), the object count (4) and two fixed bytes.
  return Bytes(engine::asf::kHeaderObject) + Le(30 + body.size(), 8) + Le(objects.size(), 4) +
         "\x01\x02" + body;
}

// A packet with one payload of `stream`: byte-sized object number and replicated-data length,
// a 32-bit offset, a 16-bit padding length.
inline std::string Packet(int stream, std::uint32_t object, std::uint32_t offset,
                          std::uint32_t objectSize, const std::string& data,
                          std::size_t packetSize) {
  // The 0x80 bit is set next to the stream number. The replicated data is 8 bytes long: the object
  // size, then four zero bytes.
  std::string payload = std::string(1, static_cast<char>(0x80 | stream)) + Le(object, 1) +
                        Le(offset, 4) + Le(8, 1) + Le(objectSize, 4) + Le(0, 4) + data;
  std::string head = std::string("\x82\x00\x00\x10\x5D", 5);
  // Padding fills the packet to packetSize, and the 8 is the padding length plus six zero bytes.
  // For example, with packetSize 100 and 30 bytes of data, the payload is 45 bytes, so padding =
  // 100 - 5 - 8 - 45 = 42.
  const std::size_t padding = packetSize - head.size() - 8 - payload.size();
  return head + Le(padding, 2) + Le(0, 6) + payload + std::string(padding, '\0');
}

inline std::string Chunk(char type, const std::string& payload) {
  // 'H' and 'D' chunks get an 8-byte extension whose last field repeats the payload length plus 8.
  // Other types get four zero bytes, and the 2-byte length counts extension plus payload.
  const std::string extension =
      type == 'H' || type == 'D' ? Le(0, 4) + Le(0, 2) + Le(payload.size() + 8, 2) : Le(0, 4);
  return std::string("$") + type + Le(extension.size() + payload.size(), 2) + extension + payload;
}

}  // namespace enginetest
