/*
 * Parses an ASF header: it walks the top-level objects after the 30-byte head and hands each one,
 * by its GUID, to a reader that fills the packet size, streams, tags or script commands. Every
 * read is checked with Fits. An object whose bounds are broken rejects the whole header, while a
 * field that does not fit inside an object only ends that object's reader. Stream bitrates are
 * applied after the walk, scripts are sorted by time, and a header without a usable packet size is
 * rejected. BestAudioStream then picks the audio stream from the result.
 */
#include "engine/real/net/mmsh/AsfHeader.h"

#include <algorithm>

#include "engine/real/net/mmsh/AsfBytes.h"
#include "engine/real/tags/Utf8.h"

namespace engine {
namespace {

using asf::Fits;
using asf::IsGuid;
using asf::Le;

constexpr std::size_t kObjectHead = 24;  // GUID and 64-bit size
// Caps the tags; AddTag drops any beyond it and every empty value.
constexpr std::size_t kMaxEntries = 256;

void AddTag(TagEntries& tags, std::string name, std::string value) {
  if (!value.empty() && tags.size() < kMaxEntries) tags.emplace_back(std::move(name), value);
}

void ReadFileProperties(std::string_view object, AsfHeader& header) {
  // The 12 bytes from offset 92 cover both 4-byte fields read at 96 and 100.
  if (!Fits(object, 92, 12)) return;
  header.packetSize = static_cast<std::uint32_t>(Le(object, 96, 4));  // the maximum
  header.maxBitrate = static_cast<std::uint32_t>(Le(object, 100, 4));
}

void ReadStreamProperties(std::string_view object, AsfHeader& header) {
  if (!Fits(object, 72, 6)) return;
  AsfStream stream;
  // Only the low 7 bits count, so numbers are 0 to 127; a stream with number 0 is not kept.
  stream.number = static_cast<int>(Le(object, 72, 2) & 0x7F);
  if (IsGuid(object, kObjectHead, asf::kAudioMedia)) {
    stream.kind = AsfStream::Kind::kAudio;
    // WAVEFORMATEX: the average bytes per second after the tag, channels and rate.
    if (Fits(object, 78 + 8, 4)) stream.bitrate = static_cast<std::uint32_t>(Le(object, 86, 4) * 8);
  } else if (IsGuid(object, kObjectHead, asf::kCommandMedia)) {
    stream.kind = AsfStream::Kind::kScript;
  }
  // At most 127 streams are kept; later ones are ignored.
  if (stream.number == 0 || header.streams.size() >= 127) return;
  header.streams.push_back(stream);
}

// May come before the streams it names, so it is applied once all are known.
void ReadStreamBitrates(std::string_view object, std::vector<AsfStream>& bitrates) {
  if (!Fits(object, kObjectHead, 2)) return;
  const auto count = Le(object, kObjectHead, 2);
  // Each entry is 6 bytes, a number field and a bitrate; the loop stops at the count or at the
  // first entry that does not fit.
  for (std::size_t i = 0, at = kObjectHead + 2; i < count && Fits(object, at, 6); ++i, at += 6) {
    if (bitrates.size() >= 127) return;
    AsfStream entry;
    entry.number = static_cast<int>(Le(object, at, 2) & 0x7F);
    entry.bitrate = static_cast<std::uint32_t>(Le(object, at + 2, 4));
    bitrates.push_back(entry);
  }
}

void ReadContentDescription(std::string_view object, AsfHeader& header) {
  static constexpr const char* kNames[] = {"title", "author", "copyright", "description", "rating"};
  if (!Fits(object, kObjectHead, 10)) return;
  // The five texts follow the five 16-bit lengths, in the order of kNames; the first that does not
  // fit ends the read and keeps the earlier ones.
  std::size_t at = kObjectHead + 10;
  for (int i = 0; i < 5; ++i) {
    const auto length = static_cast<std::size_t>(Le(object, kObjectHead + 2 * i, 2));
    if (!Fits(object, at, length)) return;
    AddTag(header.tags, kNames[i], Utf16ToUtf8(object.substr(at, length)));
    at += length;
  }
}

// A value of the extended content description as text; byte arrays are left out.
std::optional<std::string> ExtendedValue(std::string_view value, std::uint64_t type) {
  // Only types 0, 2, 3, 4 and 5 give text; a value too short for its type is left out.
  switch (type) {
    case 0:
      return Utf16ToUtf8(value);
    case 2:
    case 3:
      if (value.size() < 4) return std::nullopt;
      return std::to_string(Le(value, 0, 4));
    case 4:
      if (value.size() < 8) return std::nullopt;
      return std::to_string(Le(value, 0, 8));
    case 5:
      if (value.size() < 2) return std::nullopt;
      return std::to_string(Le(value, 0, 2));
    default:
      return std::nullopt;
  }
}

void ReadExtendedContent(std::string_view object, AsfHeader& header) {
  if (!Fits(object, kObjectHead, 2)) return;
  const auto count = Le(object, kObjectHead, 2);
  std::size_t at = kObjectHead + 2;
  // Each descriptor is a 16-bit name length, the name, a 16-bit type, a 16-bit value length and
  // the value; the first that does not fit ends the read.
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!Fits(object, at, 2)) return;
    const auto nameLength = static_cast<std::size_t>(Le(object, at, 2));
    // Checks the name and the four bytes of type and value length that follow it.
    if (!Fits(object, at + 2, nameLength) || !Fits(object, at + 2 + nameLength, 4)) return;
    std::string name = Utf16ToUtf8(object.substr(at + 2, nameLength));
    at += 2 + nameLength;
    const auto type = Le(object, at, 2);
    const auto valueLength = static_cast<std::size_t>(Le(object, at + 2, 2));
    if (!Fits(object, at + 4, valueLength)) return;
    if (auto value = ExtendedValue(object.substr(at + 4, valueLength), type))
      AddTag(header.tags, std::move(name), std::move(*value));
    // Advances past a value even when its type was left out, so the next descriptor is still
    // found.
    at += 4 + valueLength;
  }
}

// Command types first (UTF-16 texts with their lengths in code units), then the commands:
// a time, an index into the types and the parameter.
void ReadScriptCommands(std::string_view object, AsfHeader& header) {
  constexpr std::size_t kCounts = kObjectHead + 16;  // after a reserved GUID
  if (!Fits(object, kCounts, 4)) return;
  // The command count comes first, then the type count.
  const auto commands = Le(object, kCounts, 2);
  const auto typeCount = Le(object, kCounts + 2, 2);
  std::vector<std::string> types;
  std::size_t at = kCounts + 4;
  // One UTF-16 text after its 16-bit length in code units; false when it does not fit.
  const auto text = [&](std::string& out) {
    if (!Fits(object, at, 2)) return false;
    // The length counts code units, so 5 means 10 bytes.
    const auto bytes = static_cast<std::size_t>(Le(object, at, 2)) * 2;
    if (!Fits(object, at + 2, bytes)) return false;
    out = Utf16ToUtf8(object.substr(at + 2, bytes));
    at += 2 + bytes;
    return true;
  };
  for (std::uint64_t i = 0; i < typeCount; ++i) {
    std::string type;
    if (!text(type)) return;
    // An overlong type is kept as empty rather than dropped, so later commands' indices still
    // point at the right types.
    if (type.size() > AsfHeader::kMaxScriptTypeBytes) type.clear();
    types.push_back(std::move(type));
  }
  // Reading stops once kMaxScripts commands are kept.
  for (std::uint64_t i = 0; i < commands && header.scripts.size() < AsfHeader::kMaxScripts; ++i) {
    if (!Fits(object, at, 6)) return;
    ScriptCommand command;
    command.timeMs = static_cast<std::uint32_t>(Le(object, at, 4));
    const auto index = static_cast<std::size_t>(Le(object, at + 4, 2));
    at += 6;
    if (!text(command.parameter)) return;
    // A command with an out-of-range index or an empty type is dropped, but its bytes are still
    // consumed.
    if (index < types.size() && !types[index].empty()) {
      command.type = types[index];
      header.scripts.push_back(std::move(command));
    }
  }
}

}  // namespace

// Reads 2-byte code units and stops at the first zero unit; an odd last byte is ignored.
std::string Utf16ToUtf8(std::string_view bytes) {
  std::string out;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    std::uint32_t code = static_cast<std::uint32_t>(Le(bytes, at, 2));
    if (code == 0) break;
    // Needs four bytes for a pair. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
    // high unit without a low one becomes U+FFFD, and the unit after it is read on its own.
    if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size()) {
      const auto low = static_cast<std::uint32_t>(Le(bytes, at + 2, 2));
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    AppendUtf8(out, code);
  }
  return out;
}

std::optional<std::uint64_t> AsfHeaderSize(std::string_view bytes) {
  // Returns the declared size without checking that those bytes are present.
  if (!IsGuid(bytes, 0, asf::kHeaderObject) || !Fits(bytes, 16, 8)) return std::nullopt;
  return Le(bytes, 16, 8);
}

std::optional<AsfHeader> ReadAsfHeader(std::string_view bytes) {
  const auto size = AsfHeaderSize(bytes);
  constexpr std::size_t kHeaderHead = 30;  // GUID, size, object count, two reserved bytes
  // The size must hold the 30-byte head, stay within kMaxBytes and be fully present in `bytes`.
  if (!size || *size < kHeaderHead || *size > AsfHeader::kMaxBytes || *size > bytes.size())
    return std::nullopt;
  AsfHeader header;
  header.size = *size;
  const std::string_view objects = bytes.substr(0, static_cast<std::size_t>(*size));
  std::vector<AsfStream> bitrates;
  for (std::size_t at = kHeaderHead; at < objects.size();) {
    if (!Fits(objects, at, kObjectHead)) return std::nullopt;
    const auto objectSize = Le(objects, at + 16, 8);
    // A size below the object head would not advance the walk, and one past the header would read
    // beyond it; either rejects the header.
    if (objectSize < kObjectHead || objectSize > objects.size() - at) return std::nullopt;
    const auto object = objects.substr(at, static_cast<std::size_t>(objectSize));
    if (IsGuid(object, 0, asf::kFileProperties)) ReadFileProperties(object, header);
    if (IsGuid(object, 0, asf::kStreamProperties)) ReadStreamProperties(object, header);
    if (IsGuid(object, 0, asf::kStreamBitrateProperties)) ReadStreamBitrates(object, bitrates);
    if (IsGuid(object, 0, asf::kContentDescription)) ReadContentDescription(object, header);
    if (IsGuid(object, 0, asf::kExtendedContentDescription)) ReadExtendedContent(object, header);
    if (IsGuid(object, 0, asf::kScriptCommand)) ReadScriptCommands(object, header);
    at += static_cast<std::size_t>(objectSize);
  }
  // A nonzero entry overrides the stream's bitrate, and a later entry for the same number wins;
  // entries for unknown numbers are ignored.
  for (const auto& entry : bitrates) {
    for (auto& stream : header.streams) {
      if (stream.number == entry.number && entry.bitrate) stream.bitrate = entry.bitrate;
    }
  }
  // Stable, so commands with equal times keep their order in the file.
  std::stable_sort(header.scripts.begin(), header.scripts.end(),
                   [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
  // The demuxer needs fixed-size packets; a header without that size can't be streamed.
  if (header.packetSize == 0 || header.packetSize > 64 * 1024) return std::nullopt;
  return header;
}

// Picks the audio stream with the highest bitrate, the first one on a tie; nullptr when there is
// none. The pointer refers into header.streams.
const AsfStream* BestAudioStream(const AsfHeader& header) {
  const AsfStream* best = nullptr;
  for (const auto& stream : header.streams) {
    if (stream.kind == AsfStream::Kind::kAudio && (!best || stream.bitrate > best->bitrate))
      best = &stream;
  }
  return best;
}

}  // namespace engine
