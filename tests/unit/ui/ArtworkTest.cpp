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

}  // namespace
