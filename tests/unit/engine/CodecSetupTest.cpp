/*
 * Checks how much memory Vorbis setup headers would cost the decoder, and which codec extradata is
 * refused for going over its ceiling. Header blobs recorded from a real encoder are read from the
 * test data directory and passed to VorbisSetupBytes. For the refusal test, each blob is wrapped
 * in a zeroed AVCodecParameters that only borrows the bytes. SetupOverLimit then reports a reason,
 * and an empty reason means the setup is accepted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/real/decode/CodecSetup.h"
#include "engine/real/decode/VorbisSetup.h"

namespace engine {
namespace {

// Vorbis headers as FFmpeg hands them to the decoder: those libvorbis wrote for the stereo
// test tone, and the same with 256 codebooks of 16,384 entries in 16 dimensions in the setup.
std::string Headers(const char* name) {
  // A missing or unreadable file yields an empty string, which the tests reject with
  // ASSERT_FALSE(empty) so it cannot pass unnoticed.
  std::ifstream file(std::string(ENGINE_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(VorbisSetup, CountsWhatTheDecoderBuilds) {
  const std::string real = Headers("vorbis-headers.bin");
  const std::string books = Headers("vorbis-headers-256-books.bin");
  ASSERT_FALSE(real.empty());
  ASSERT_FALSE(books.empty());
  const auto realBytes = VorbisSetupBytes(real);
  ASSERT_TRUE(realBytes);
  // The estimate for an ordinary stereo file must land in a plausible range, neither trivially
  // small nor megabytes.
  EXPECT_GT(*realBytes, 10'000u);
  EXPECT_LT(*realBytes, 1'000'000u);
  const auto booksBytes = VorbisSetupBytes(books);
  ASSERT_TRUE(booksBytes);
  // The 256 large codebooks must push the estimate past the same ceiling that SetupOverLimit
  // applies to Vorbis.
  EXPECT_GT(*booksBytes, kMaxVorbisSetupBytes);
  // Headers that cannot be told apart.
  EXPECT_FALSE(VorbisSetupBytes(real.substr(0, 40)));
  EXPECT_FALSE(VorbisSetupBytes("\x01" + real.substr(1)));
}

TEST(CodecSetup, RefusesSetupOverItsCeilings) {
  std::string real = Headers("vorbis-headers.bin");
  std::string books = Headers("vorbis-headers-256-books.bin");
  // These sizes are picked to sit above the AAC and Vorbis ceilings, while FLAC's 34 bytes are
  // expected to pass.
  std::string aacOversized(5 * 1024, '\x12');
  std::string flac(34, '\0');
  std::string vorbisOversized(65 * 1024, '\0');
  struct Case {
    AVCodecID codec;
    std::string* extradata;
    bool refused;
  } cases[] = {
      {AV_CODEC_ID_VORBIS, &real, false},           {AV_CODEC_ID_VORBIS, &books, true},
      {AV_CODEC_ID_VORBIS, &vorbisOversized, true}, {AV_CODEC_ID_FLAC, &flac, false},
      {AV_CODEC_ID_AAC, &aacOversized, true},
  };
  for (const auto& c : cases) {
    AVCodecParameters parameters{};
    parameters.codec_id = c.codec;
    // The parameters only point into the test's strings, which outlive the loop, and nothing frees
    // them; the cast is needed because extradata is unsigned.
    parameters.extradata = reinterpret_cast<std::uint8_t*>(c.extradata->data());
    parameters.extradata_size = static_cast<int>(c.extradata->size());
    // A case counts as refused exactly when SetupOverLimit returns a non-empty reason.
    EXPECT_EQ(!SetupOverLimit(parameters).empty(), c.refused)
        << "codec " << static_cast<int>(c.codec) << ", " << c.extradata->size() << " bytes";
  }
}

}  // namespace
}  // namespace engine
