#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <utility>

#include "assets/Artwork.h"

namespace {

// Every picture reads at its size, and reading them loads no image-format plugin: guessing a
// format makes Qt load all of them, with their libraries, into the player for good.
TEST(Artwork, PicturesLoadWithoutImageFormatPlugins) {
  const std::pair<const char*, QSize> pictures[] = {
      {artwork::kSkin, {543, 194}},         {artwork::kCloseButton, {21, 21}},
      {artwork::kMinimizeButton, {21, 21}}, {artwork::kPlayButton, {16, 16}},
      {artwork::kStopButton, {16, 16}},     {artwork::kSoundOnButton, {16, 16}},
      {artwork::kSoundOffButton, {16, 16}}, {artwork::kLogo, {213, 135}},
  };
  for (const auto& [picture, size] : pictures)
    EXPECT_EQ(artwork::LoadPicture(picture).size(), size) << picture;
  EXPECT_TRUE(artwork::LoadPicture(":/skin/none.bmp").isNull());

  QFile maps(QStringLiteral("/proc/self/maps"));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  EXPECT_FALSE(maps.readAll().contains("/imageformats/"));
}

// Drawn, a picture covers its size at any device pixel ratio; whole ratios up to 3 have their
// own set, others come from the next set up.
TEST(Artwork, PicturesForEveryDevicePixelRatio) {
  const std::pair<qreal, qreal> ratios[] = {{1, 1},     {2, 2},     {3, 3}, {1.25, 1.25},
                                            {1.5, 1.5}, {2.5, 2.5}, {4, 3}, {0.5, 1}};
  for (const auto& [asked, given] : ratios) {
    for (const auto& [picture, size] : {std::pair{artwork::kSkin, QSize(543, 194)},
                                        {artwork::kPlayButton, QSize(16, 16)},
                                        {artwork::kLogo, QSize(213, 135)}}) {
      const QImage image = artwork::LoadPicture(picture, asked);
      EXPECT_NEAR(image.devicePixelRatio(), given, 0.01) << picture << " at " << asked;
      // A fractional ratio rounds the pixels: within half a pixel.
      EXPECT_NEAR(image.deviceIndependentSize().width(), size.width(), 0.5) << picture;
      EXPECT_NEAR(image.deviceIndependentSize().height(), size.height(), 0.5) << picture;
    }
  }
}

// At 2x and 3x the skin's key-coloured pixels are exactly the 1x ones made 2 x 2 and 3 x 3, so
// the picture matches the window's outline, and no pixel of its edge lies between the key
// colour and the skin, as a picture scaled up smoothly would have.
TEST(Artwork, ScaledSkinKeepsTheOutlinePixelExact) {
  constexpr QRgb kKey = 0xFFFF00FF;
  const QImage one = artwork::LoadPicture(artwork::kSkin);
  for (int scale : {2, 3}) {
    const QImage big = artwork::LoadPicture(artwork::kSkin, scale);
    ASSERT_EQ(big.size(), one.size() * scale);
    int mismatches = 0;
    int tinted = 0;
    for (int y = 0; y < big.height(); ++y) {
      for (int x = 0; x < big.width(); ++x) {
        const QRgb pixel = big.pixel(x, y);
        const bool key = pixel == kKey;
        if (key != (one.pixel(x / scale, y / scale) == kKey)) ++mismatches;
        if (!key && qRed(pixel) > 0x90 && qBlue(pixel) > 0x90 && qGreen(pixel) < 0x40) ++tinted;
      }
    }
    EXPECT_EQ(mismatches, 0) << scale << "x";
    EXPECT_EQ(tinted, 0) << scale << "x";
  }
}

// Scaled down to a fractional ratio, the key colour tints no edge: it is transparent.
TEST(Artwork, FractionalRatiosLeaveNoKeyColourAtTheEdges) {
  for (const char* picture : {artwork::kSkin, artwork::kCloseButton}) {
    const QImage image = artwork::LoadPicture(picture, 1.5).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << picture;
    int tinted = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (qAlpha(pixel) > 0 && qRed(pixel) > 0x90 && qBlue(pixel) > 0x90 && qGreen(pixel) < 0x40)
          ++tinted;
      }
    }
    EXPECT_EQ(tinted, 0) << picture;
  }
}

}  // namespace
