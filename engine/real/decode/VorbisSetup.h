// What FFmpeg's Vorbis decoder keeps for a stream's setup header: its codebooks' vectors and
// look-up tables. A few kilobytes of setup can declare 256 codebooks of 65,536 entries each,
// which the decoder builds in full (a gigabyte), each table under the allocation cap.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

// libvorbis writes codebooks that take 0.1-0.6 MB (1 to 8 channels, all qualities).
inline constexpr std::size_t kMaxVorbisSetupBytes = 4 * 1024 * 1024;

// The bytes the decoder would keep for the codebooks in `extradata` (the three headers, laced
// as FFmpeg hands them to the decoder), counted up to a little past `limit`; nullopt when the
// headers cannot be told apart, which the decoder refuses as well.
std::optional<std::size_t> VorbisSetupBytes(std::string_view extradata,
                                            std::size_t limit = kMaxVorbisSetupBytes);

}  // namespace engine
