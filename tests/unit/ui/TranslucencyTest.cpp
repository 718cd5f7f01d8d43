#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "ui/WindowShape.h"

namespace {

const QColor kPicture(200, 100, 40);

// A window whose only content is an opaque child, like the skin under the controls.
struct ShapedWindow {
  QWidget window{nullptr, Qt::Window | Qt::FramelessWindowHint};
  QWidget* content = new QWidget(&window);

  explicit ShapedWindow(bool composited) {
    window.resize(8, 4);
    content->setGeometry(window.rect());
    content->setAutoFillBackground(true);
    content->setPalette(QPalette(kPicture));
    ui::SetWindowTranslucency(&window, 10, composited);
    // The outline: everything but the top-left corner and a hole at (5, 2).
    ui::SetWindowOutline(&window, QRegion(0, 0, 8, 4) - QRegion(0, 0, 2, 1) - QRegion(5, 2, 1, 1));
  }

  // The window's pixels as Qt paints them into a translucent window's backing store: from
  // transparent, bottom up; unpremultiplied.
  QImage Painted() {
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window.render(&image);
    return image.convertToFormat(QImage::Format_ARGB32);
  }
};

void ExpectCutAndTranslucent(const QImage& image, const char* when) {
  ASSERT_EQ(image.size(), QSize(8, 4)) << when;
  for (QPoint cut : {QPoint(0, 0), QPoint(1, 0), QPoint(5, 2)}) {
    EXPECT_EQ(qAlpha(image.pixel(cut)), 0) << when << " " << cut.x() << "," << cut.y();
  }
  for (QPoint kept : {QPoint(2, 0), QPoint(0, 1), QPoint(7, 3), QPoint(4, 2)}) {
    const QColor pixel = image.pixelColor(kept);
    EXPECT_EQ(pixel.alpha(), 229) << when << " " << kept.x() << "," << kept.y();
    EXPECT_NEAR(pixel.red(), kPicture.red(), 2) << when;
    EXPECT_NEAR(pixel.green(), kPicture.green(), 2) << when;
    EXPECT_NEAR(pixel.blue(), kPicture.blue(), 2) << when;
  }
}

// Where the window system composites, the window draws its own alpha: 229 inside the outline,
// 0 outside, the picture's colours kept, whatever was painted under the layer.
TEST(WindowTranslucency, CompositedWindowDrawsItsOwnAlphaAndOutline) {
  ShapedWindow shaped(true);
  EXPECT_TRUE(shaped.window.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(shaped.window.windowOpacity(), 1.0);
  ExpectCutAndTranslucent(shaped.Painted(), "window");
  EXPECT_EQ(shaped.window.childAt(3, 2), shaped.content) << "the layer takes mouse input";
  EXPECT_EQ(shaped.window.mask(), QRegion(0, 0, 8, 4) - QRegion(0, 0, 2, 1) - QRegion(5, 2, 1, 1));
}

// Without a compositor the window stays opaque in its pixels, shaped by the mask, and asks for
// window opacity instead.
TEST(WindowTranslucency, UncompositedWindowUsesMaskAndOpacity) {
  ShapedWindow shaped(false);
  EXPECT_FALSE(shaped.window.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_NEAR(shaped.window.windowOpacity(), 229 / 255.0, 1e-6);
  EXPECT_EQ(shaped.window.findChildren<QWidget*>().size(), 1);
  EXPECT_FALSE(shaped.window.mask().contains(QPoint(0, 0)));
}

}  // namespace
