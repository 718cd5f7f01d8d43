// Ogg comment headers (Vorbis, Opus, FLAC) bounded before FFmpeg parses them. FFmpeg files
// each comment in a dictionary whose every insertion searches it, and joins repeated keys by
// copying: a packet of 100,000 comments costs minutes. Comments past the bounds are blanked
// in place (no '=' left, which FFmpeg skips at once) and the page's checksum is mended, so
// every byte keeps its place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class OggComments {
 public:
  // Plenty for a station's titles: a few hundred comments of a few KiB.
  static constexpr std::uint32_t kMaxComments = 256;
  static constexpr std::uint32_t kMaxCommentBytes = 4 * 1024;
  static constexpr std::uint64_t kMaxKeptBytes = 64 * 1024;

  // One whole page: header, lacing values and body, `size` bytes in all. True when comments
  // were blanked in it.
  bool Page(std::uint8_t* page, std::size_t size);

 private:
  enum class Codec : std::uint8_t { kOther, kFlac };
  // Where one packet's reading stands.
  struct Scan {
    enum class Phase : std::uint8_t {
      kSignature,
      kVendorLength,
      kVendor,
      kCount,
      kLength,
      kBody,
      kDone
    };
    Phase phase = Phase::kSignature;
    std::uint8_t have = 0;  // bytes of the signature or of a length gathered
    std::array<std::uint8_t, 8> field{};
    std::uint32_t left = 0;  // bytes left of the vendor text or of the comment
    std::uint32_t comments = 0;
    std::uint64_t kept = 0;
    bool blank = false;
  };
  // A logical stream, known from its first page; its packet may go on in its next page.
  struct Logical {
    std::uint32_t serial = 0;
    bool known = false;
    Codec codec = Codec::kOther;
    bool continues = false;
    std::uint64_t lastUse = 0;
    Scan scan;
  };

  Logical& Find(std::uint32_t serial);
  // Reads one piece of a packet; true when it blanked some of it.
  static bool Feed(Scan& scan, Codec codec, std::uint8_t* data, std::size_t size);

  // Streams side by side in one file; a chained stream replaces the oldest.
  std::array<Logical, 8> logical_{};
  std::uint64_t uses_ = 0;
};

}  // namespace engine
