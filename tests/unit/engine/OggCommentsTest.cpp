/*
 * Builds a Vorbis comment packet with a chosen number and size of comments, cuts it into
 * checksummed Ogg pages behind an identification page, and hands each page to OggComments::Page in
 * stream order. The page bodies are then joined back into one packet and its comments are counted.
 * The test checks that comments beyond the count, length or kept-byte bounds become unreadable
 * without any byte moving, and that each page still carries a right checksum afterwards. Page and
 * Paged lay out the page header themselves, so header offsets 22, 26 and 27 recur in the checks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/real/decode/OggComments.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checksum over the whole page, taken bit by bit from the top bit, starting at zero with no final
// inversion. The checksum field must be zero while it is taken.
std::uint32_t Crc(const Bytes& page) {
  std::uint32_t crc = 0;
  for (const std::uint8_t byte : page) {
    crc ^= static_cast<std::uint32_t>(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

std::uint32_t Le32(const std::uint8_t* p) {
  // p[3] is widened before the shift, because a promoted int shifted by 24 could overflow when the
  // byte's top bit is set.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutLe32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Taken by value, so zeroing the stored checksum does not touch the caller's page.
bool ChecksumRight(Bytes page) {
  const std::uint32_t stored = Le32(page.data() + 22);
  std::fill(page.begin() + 22, page.begin() + 26, 0);
  return Crc(page) == stored;
}

// One page of `segments` lacing values over `body`, its checksum set.
Bytes Page(std::uint8_t flags, std::uint32_t sequence, const std::vector<std::uint8_t>& lacing,
           const Bytes& body) {
  // Capture pattern, version 0 and flags, then eight zero bytes. Serial, sequence and a zeroed
  // checksum field at 22 follow, so the segment count lands at 26 and the lacing values start at
  // 27.
  Bytes page = {'O', 'g', 'g', 'S', 0, flags};
  page.resize(14, 0);
  PutLe32(page, 7);  // serial
  PutLe32(page, sequence);
  PutLe32(page, 0);
  page.push_back(static_cast<std::uint8_t>(lacing.size()));
  page.insert(page.end(), lacing.begin(), lacing.end());
  page.insert(page.end(), body.begin(), body.end());
  // Taken while bytes 22 to 25 are still zero, then written there low byte first, which is what
  // ChecksumRight undoes.
  const std::uint32_t crc = Crc(page);
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return page;
}

// A packet in pages of at most `perPage` lacing values, after a first page.
std::vector<Bytes> Paged(const Bytes& packet, std::size_t perPage) {
  // One 255 for each full 255 bytes, then a final value below 255. For example, a 600-byte packet
  // gives 255, 255, 90.
  std::vector<std::uint8_t> lacing(packet.size() / 255, 255);
  lacing.push_back(static_cast<std::uint8_t>(packet.size() % 255));
  // The identification page, flag 2, comes first and is skipped by the test. Flag 1 marks each
  // later page that continues the packet.
  std::vector<Bytes> pages = {Page(2, 0, {7}, {1, 'v', 'o', 'r', 'b', 'i', 's'})};
  std::size_t at = 0;
  for (std::size_t first = 0; first < lacing.size(); first += perPage) {
    const std::size_t count = std::min(perPage, lacing.size() - first);
    const std::vector<std::uint8_t> part(lacing.begin() + first, lacing.begin() + first + count);
    std::size_t size = 0;
    for (const auto value : part) size += value;
    // The sequence number is the page's index, so the identification page is 0 and the comment
    // pages follow from 1.
    pages.push_back(Page(first > 0 ? 1 : 0, static_cast<std::uint32_t>(pages.size()), part,
                         Bytes(packet.begin() + at, packet.begin() + at + size)));
    at += size;
  }
  return pages;
}

Bytes CommentPacket(std::uint32_t count, std::size_t size) {
  // Type 3 and the codec name, a vendor string of length 4, the comment count, each comment as a
  // length and its text, and a closing framing byte of 1.
  Bytes packet = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  PutLe32(packet, 4);
  packet.insert(packet.end(), {'t', 'e', 's', 't'});
  PutLe32(packet, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string text = "K" + std::to_string(i) + "=";
    // Pads with 'x' to `size` bytes, so with size 16, comment 12 is "K12=" and twelve x's. A size
    // below the key's own length leaves the key as is.
    text.resize(std::max(size, text.size()), 'x');
    PutLe32(packet, static_cast<std::uint32_t>(text.size()));
    packet.insert(packet.end(), text.begin(), text.end());
  }
  packet.push_back(1);
  return packet;
}

// The comments of a packet still readable as such: those with a '=' left.
std::uint32_t Readable(const Bytes& packet) {
  // Skips the 7-byte type and name, the vendor length and the vendor. It steps by the stored
  // lengths, so it needs every length field unchanged.
  std::size_t at = 7 + 4 + Le32(packet.data() + 7);
  const std::uint32_t count = Le32(packet.data() + at);
  at += 4;
  std::uint32_t readable = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t length = Le32(packet.data() + at);
    at += 4;
    const auto* text = packet.data() + at;
    readable += std::find(text, text + length, '=') != text + length;
    at += length;
  }
  return readable;
}

TEST(OggComments, CommentsPastTheBoundsAreBlankedInPlace) {
  struct Case {
    const char* what;
    std::uint32_t count;
    std::size_t size;
    std::size_t perPage;  // lacing values a page
    std::uint32_t readable;
  } cases[] = {
      {"within the bounds", 20, 30, 255, 20},
      {"past the count", OggComments::kMaxComments + 40, 16, 255, OggComments::kMaxComments},
      {"past the count, the packet over many pages", OggComments::kMaxComments + 40, 16, 3,
       OggComments::kMaxComments},
      {"one comment too long each", 3, OggComments::kMaxCommentBytes + 1, 255, 0},
      {"past the bytes kept", 40, 3 * 1024, 7,
       static_cast<std::uint32_t>(OggComments::kMaxKeptBytes / (3 * 1024))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes packet = CommentPacket(c.count, c.size);
    auto pages = Paged(packet, c.perPage);
    OggComments comments;
    Bytes read;
    for (auto& page : pages) {
      // Each page goes through the filter in order, as one stream. The checksum is checked
      // afterwards, so any page the filter changes must have its checksum redone.
      comments.Page(page.data(), page.size());
      EXPECT_TRUE(ChecksumRight(page));
      if (page[5] & 2) continue;
      // The body starts after the 27 header bytes and the page[26] lacing values.
      read.insert(read.end(), page.begin() + 27 + page[26], page.end());
    }
    ASSERT_EQ(read.size(), packet.size());  // every byte keeps its place
    EXPECT_EQ(Readable(read), c.readable);
  }
}

}  // namespace
}  // namespace engine
