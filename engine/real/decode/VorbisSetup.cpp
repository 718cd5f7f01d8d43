#include "engine/real/decode/VorbisSetup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

constexpr unsigned kMaxEntries = 1u << 16;  // the decoder refuses larger codebooks
constexpr unsigned kMaxDimensions = 16;
constexpr std::size_t kTableEntryBytes = 4;

// The setup header (the third), from the laced form: 2, two Xiph lengths, the headers.
std::optional<std::string_view> SetupHeader(std::string_view extradata) {
  if (extradata.size() < 3 || extradata[0] != 2) return std::nullopt;
  std::size_t at = 1;
  std::size_t lengths[2] = {};
  for (auto& length : lengths) {
    while (at < extradata.size() && static_cast<unsigned char>(extradata[at]) == 255) {
      length += 255;
      ++at;
    }
    if (at >= extradata.size()) return std::nullopt;
    length += static_cast<unsigned char>(extradata[at++]);
  }
  const std::size_t first = lengths[0] + lengths[1];
  if (first > extradata.size() - at) return std::nullopt;
  return extradata.substr(at + first);
}

// Bits from the least significant up, as Vorbis packs them; zeros past the end, as the
// decoder reads them.
class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}
  std::uint32_t Get(unsigned count) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i, ++position_) {
      const std::size_t byte = position_ >> 3;
      if (byte < data_.size())
        value |= static_cast<std::uint32_t>(
                     (static_cast<unsigned char>(data_[byte]) >> (position_ & 7)) & 1u)
                 << i;
    }
    return value;
  }
  void Skip(std::uint64_t count) { position_ += count; }
  bool Exhausted() const { return position_ > data_.size() * 8; }

 private:
  std::string_view data_;
  std::uint64_t position_ = 0;
};

unsigned Ilog(std::uint32_t value) {
  unsigned bits = 0;
  for (; value; value >>= 1) ++bits;
  return bits;
}

// The largest r with r^dimensions <= entries.
std::uint32_t LookupValues(std::uint32_t entries, unsigned dimensions) {
  std::uint32_t root = 0;
  for (;;) {
    std::uint64_t power = 1;
    for (unsigned i = 0; i < dimensions && power <= entries; ++i) power *= root + 1;
    if (power > entries) return root;
    ++root;
  }
}

struct Code {
  std::uint32_t bits;  // left-aligned, first bit read at the top
  unsigned length;
};

// Codewords in entry order, as a Vorbis decoder assigns them from the lengths; empty when the
// lengths make no complete tree (the decoder refuses those).
std::vector<Code> Codewords(const std::vector<std::uint8_t>& lengths) {
  std::array<std::uint32_t, 33> exits{};
  std::vector<Code> codes;
  bool first = true;
  for (const unsigned length : lengths) {
    if (length == 0) continue;
    std::uint32_t code = 0;
    if (first) {
      for (unsigned i = 0; i < length; ++i) exits[i + 1] = 1u << i;
      first = false;
    } else {
      unsigned level = length;
      while (level > 0 && !exits[level]) --level;
      if (level == 0) return {};
      code = exits[level];
      exits[level] = 0;
      for (unsigned j = level + 1; j <= length; ++j) exits[j] = code + (1u << (j - 1));
    }
    // Read from the least significant bit: reversed, it sorts as the decoder's tables do.
    std::uint32_t reversed = 0;
    for (unsigned i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (31 - i);
    codes.push_back({reversed, length});
  }
  if (codes.size() > 1 && std::any_of(exits.begin() + 1, exits.end(), [](auto e) { return e; }))
    return {};
  return codes;
}

// Entries of the look-up table the decoder builds with `tableBits` bits a level: each run of
// longer codes sharing a prefix gets a table of its own.
std::size_t TableEntries(std::vector<Code> codes, unsigned tableBits) {
  std::size_t entries = std::size_t{1} << tableBits;
  std::vector<Code> longer;
  for (const auto& code : codes)
    if (code.length > tableBits) longer.push_back(code);
  std::sort(longer.begin(), longer.end(),
            [](const Code& a, const Code& b) { return a.bits < b.bits; });
  for (std::size_t i = 0; i < longer.size();) {
    const std::uint32_t prefix = longer[i].bits >> (32 - tableBits);
    std::vector<Code> group;
    unsigned deepest = 0;
    for (; i < longer.size() && longer[i].bits >> (32 - tableBits) == prefix; ++i) {
      const unsigned rest = longer[i].length - tableBits;
      group.push_back({longer[i].bits << tableBits, rest});
      deepest = std::max(deepest, rest);
    }
    entries += TableEntries(std::move(group), std::min(deepest, tableBits));
  }
  return entries;
}

}  // namespace

std::optional<std::size_t> VorbisSetupBytes(std::string_view extradata, std::size_t limit) {
  const auto setup = SetupHeader(extradata);
  if (!setup || setup->size() < 8 || setup->substr(0, 7) != "\x05vorbis") return std::nullopt;
  BitReader bits(setup->substr(7));
  const unsigned books = bits.Get(8) + 1;
  std::size_t total = 0;
  std::vector<std::uint8_t> lengths;
  for (unsigned book = 0; book < books && total <= limit && !bits.Exhausted(); ++book) {
    if (bits.Get(24) != 0x564342) break;
    const unsigned dimensions = bits.Get(16);
    const std::uint32_t entries = bits.Get(24);
    if (dimensions == 0 || dimensions > kMaxDimensions || entries > kMaxEntries) break;
    lengths.assign(entries, 0);
    if (bits.Get(1) == 0) {  // one length per entry, or a flag and a length
      const bool sparse = bits.Get(1) != 0;
      for (auto& length : lengths) {
        if (bits.Exhausted()) break;
        if (!sparse || bits.Get(1)) length = static_cast<std::uint8_t>(bits.Get(5) + 1);
      }
    } else {  // runs of entries of growing length
      std::uint32_t entry = 0;
      for (unsigned length = bits.Get(5) + 1; entry < entries && length <= 32; ++length) {
        const std::uint32_t run = bits.Get(Ilog(entries - entry));
        if (run > entries - entry) return total;  // refused by the decoder
        std::fill_n(lengths.begin() + entry, run, static_cast<std::uint8_t>(length));
        entry += run;
      }
    }
    const auto used = static_cast<std::size_t>(
        std::count_if(lengths.begin(), lengths.end(), [](auto l) { return l != 0; }));
    const unsigned lookup = bits.Get(4);
    if (lookup == 1 || lookup == 2) {
      bits.Skip(64);  // minimum and delta
      const unsigned valueBits = bits.Get(4) + 1;
      bits.Skip(1);
      const std::uint64_t values =
          lookup == 1 ? LookupValues(entries, dimensions) : std::uint64_t{entries} * dimensions;
      bits.Skip(values * valueBits);
      total += used * dimensions * sizeof(float);
    } else if (lookup != 0) {
      break;
    }
    const auto codes = Codewords(lengths);
    unsigned deepest = 0;
    for (const auto& code : codes) deepest = std::max(deepest, code.length);
    total += TableEntries(codes, deepest > 24 ? 11 : 8) * kTableEntryBytes;
  }
  return total;
}

}  // namespace engine
