/*
 * Finds the comment headers of Vorbis, Opus and FLAC streams in each whole Ogg page and zeroes the
 * bodies of comments past the count and size limits. Page splits the page body into packet pieces
 * by its lacing values and finds or makes the Logical for the page's serial. It hands each piece
 * to Feed with that stream's Scan, which carries a packet across page boundaries. When anything
 * was zeroed, Page recomputes the page checksum, so bytes change but never move.
 */
#include "engine/real/decode/OggComments.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t kHeaderBytes = 27;
constexpr std::uint8_t kContinued = 1;
constexpr std::uint8_t kFirstPage = 2;

// Casting the top byte keeps the shift by 24 from overflowing int when that byte is 0x80 or more.
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
  // The table is built once, on the first call.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t crc = n << 24;
      for (int bit = 0; bit < 8; ++bit)
        crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
      t[n] = crc;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  // Most significant bit first, starting from zero, with no final xor, as Ogg page checksums are
  // computed.
  for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[(crc >> 24) ^ data[i]];
  return crc;
}

// How many bytes start a comment packet whose first byte is `first`, 0 when none does.
std::size_t SignatureBytes(std::uint8_t first, bool flac) {
  if (first == 0x03) return 7;                // "\x03vorbis"
  if (first == 'O') return 8;                 // "OpusTags"
  // The mask ignores the top bit of a FLAC block header, which marks the last block; type 4 is the
  // comment block.
  if (flac && (first & 0x7F) == 4) return 4;  // a FLAC comment block: type, 24-bit length
  return 0;
}

// A 4-byte field is already known to be a FLAC comment block from its first byte; its length is
// not used.
bool IsSignature(const std::uint8_t* field, std::size_t size) {
  return size == 4 || (size == 7 && std::memcmp(field, "\x03vorbis", 7) == 0) ||
         (size == 8 && std::memcmp(field, "OpusTags", 8) == 0);
}

}  // namespace

// Searches the 8 slots in a line. An unseen serial takes the least recently used slot, and
// never-used slots, with lastUse 0, go first. Its codec stays kOther until its first page is seen.
OggComments::Logical& OggComments::Find(std::uint32_t serial) {
  ++uses_;
  auto found = std::find_if(logical_.begin(), logical_.end(),
                            [&](const Logical& l) { return l.known && l.serial == serial; });
  if (found == logical_.end()) {
    found =
        std::min_element(logical_.begin(), logical_.end(),
                         [](const Logical& a, const Logical& b) { return a.lastUse < b.lastUse; });
    *found = Logical{};
    found->serial = serial;
    found->known = true;
  }
  found->lastUse = uses_;
  return *found;
}

bool OggComments::Feed(Scan& scan, Codec codec, std::uint8_t* data, std::size_t size) {
  using Phase = Scan::Phase;
  bool blanked = false;
  std::size_t at = 0;
  while (at < size && scan.phase != Phase::kDone) {
    switch (scan.phase) {
      case Phase::kSignature: {
        scan.field[scan.have++] = data[at++];
        // The first byte alone picks the signature length. Any other first byte, such as that of
        // an audio packet, ends the scan at once.
        const std::size_t wanted = SignatureBytes(scan.field[0], codec == Codec::kFlac);
        if (wanted == 0) {
          scan.phase = Phase::kDone;
        } else if (scan.have == wanted) {
          scan.phase = IsSignature(scan.field.data(), wanted) ? Phase::kVendorLength : Phase::kDone;
          scan.have = 0;
        }
        break;
      }
      case Phase::kVendorLength:
      case Phase::kCount:
      case Phase::kLength: {
        scan.field[scan.have++] = data[at++];
        // Lengths are 4 bytes and may be split between pieces; have keeps what has been gathered
        // so far.
        if (scan.have < 4) break;
        scan.have = 0;
        const std::uint32_t value = Le32(scan.field.data());
        if (scan.phase == Phase::kVendorLength) {
          scan.left = value;
          // A zero vendor length goes straight to the comment count.
          scan.phase = value ? Phase::kVendor : Phase::kCount;
        } else if (scan.phase == Phase::kCount) {
          // The count itself is not used. Lengths and bodies alternate until the packet's pieces
          // run out, and a new packet starts a fresh Scan.
          scan.phase = Phase::kLength;
        } else {
          // A 5000-byte comment is blanked. Sixteen 4000-byte comments keep 64000 bytes, so a 17th
          // would reach 68000, past 65536, and is blanked. Blanked comments still count toward the
          // limit of 256 but not toward kept.
          scan.blank = scan.comments >= kMaxComments || value > kMaxCommentBytes ||
                       scan.kept + value > kMaxKeptBytes;
          if (!scan.blank) scan.kept += value;
          scan.left = value;
          // An empty comment has no body and counts at once.
          if (value)
            scan.phase = Phase::kBody;
          else
            ++scan.comments;
        }
        break;
      }
      case Phase::kVendor:
      case Phase::kBody: {
        // A body may span pieces; left carries what remains into the next one.
        const std::size_t n = std::min<std::size_t>(scan.left, size - at);
        if (scan.phase == Phase::kBody && scan.blank) {
          // Zeroing removes the '=' while the length fields stay, so every later offset still
          // holds.
          std::memset(data + at, 0, n);
          blanked = blanked || n > 0;
        }
        at += n;
        scan.left -= static_cast<std::uint32_t>(n);
        if (scan.left == 0) {
          if (scan.phase == Phase::kBody) ++scan.comments;
          // After the vendor text comes the count; after a body, the next length.
          scan.phase = scan.phase == Phase::kBody ? Phase::kLength : Phase::kCount;
        }
        break;
      }
      case Phase::kDone:
        break;
    }
  }
  return blanked;
}

bool OggComments::Page(std::uint8_t* page, std::size_t size) {
  // A short or malformed page is left as it is.
  if (size < kHeaderBytes || std::memcmp(page, "OggS", 4) != 0) return false;
  const std::uint8_t flags = page[5];
  const std::size_t segments = page[26];
  if (size < kHeaderBytes + segments) return false;
  const std::uint8_t* lacing = page + kHeaderBytes;
  std::uint8_t* body = page + kHeaderBytes + segments;
  std::size_t bodyBytes = 0;
  for (std::size_t i = 0; i < segments; ++i) bodyBytes += lacing[i];
  if (size < kHeaderBytes + segments + bodyBytes) return false;

  Logical& logical = Find(Le32(page + 14));
  // The stream's first page decides the codec, since a FLAC stream's first packet starts with 0x7F
  // followed by FLAC. It also clears any packet left open under this serial.
  if (flags & kFirstPage) {
    logical.codec = bodyBytes >= 5 && std::memcmp(body,
                                                  "\x7F"
                                                  "FLAC",
                                                  5) == 0
                        ? Codec::kFlac
                        : Codec::kOther;
    logical.continues = false;
  }
  bool blanked = false;
  std::size_t at = 0;
  for (std::size_t segment = 0; segment < segments;) {
    // One piece of a packet: segments up to one shorter than 255 bytes, or the page's end.
    std::size_t piece = 0;
    bool ends = false;
    while (segment < segments && !ends) {
      piece += lacing[segment];
      // A lacing value of 255 means the packet goes on. A page whose last value is 255 leaves its
      // packet open for the next page.
      ends = lacing[segment++] < 255;
    }
    // Only a page's first piece can continue a packet from the page before.
    const bool continued = at == 0 && (flags & kContinued);
    if (!continued || !logical.continues) logical.scan = Scan{};
    // A continuation whose start was never seen cannot be read, so that piece is passed over.
    if (continued && !logical.continues) logical.scan.phase = Scan::Phase::kDone;
    blanked = Feed(logical.scan, logical.codec, body + at, piece) || blanked;
    logical.continues = !ends;
    at += piece;
  }
  if (blanked) {
    // The checksum is computed with its own field zeroed, then stored little-endian at offset 22.
    std::memset(page + 22, 0, 4);
    const std::uint32_t crc = Crc(page, kHeaderBytes + segments + bodyBytes);
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  return blanked;
}

}  // namespace engine
