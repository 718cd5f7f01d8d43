/*
 * Drives the shown window with synthetic mouse and enter events and checks what its handlers do.
 * It checks which parts drag the window, counted in Window().moves, and when the right button
 * opens WindowMenu instead. It checks what the link and the station line open (recorded in urls_),
 * the hand cursor over the link, and the dialog that follows the twenty-first click on the format
 * labels (recorded in inputs_). SetUp shows the window before every test, and ShowInStatusLine
 * feeds the station line through the status path.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QTest>

#include "sources/Station.h"
#include "stream/StatusPath.h"
#include "tests/integration/ui/WindowFixture.h"

namespace ui_test {
namespace {

class Handlers : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowWindow();
  }
  // Puts text on the station line through the status path, so a double-click on Label4 sees that
  // text.
  void ShowInStatusLine(const char* text) {
    ASSERT_TRUE(player_->StatusPath().RunOnWindow(
        stream::kAnyGeneration,
        [&](stream::StationState& station) { station.SetStatusLine(text); }));
  }
};

TEST_F(Handlers, AnyButtonOnTheSkinLogoOrLinesDragsTheWindow) {
  // Both images and both text lines must drag with each of the three buttons.
  for (const char* name : {"Image1", "Image4", "Label3", "Label4"}) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
      const int before = Window().moves;
      // Pressed at (5,5) and released at (15,9): a move of 10 by 4 pixels.
      QTest::mousePress(Control<QWidget>(name), button, Qt::ShiftModifier, QPoint(5, 5));
      // The right button drags once the pointer moves; pressed and released in place, it opens
      // the menu instead.
      if (button == Qt::RightButton) QTest::mouseMove(Control<QWidget>(name), QPoint(15, 9));
      QTest::mouseRelease(Control<QWidget>(name), button, Qt::ShiftModifier, QPoint(15, 9));
      // Exactly one move per press and release, and no popup left open by the right button.
      EXPECT_EQ(Window().moves, before + 1) << name << " " << button;
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name << " " << button;
    }
  }
}

TEST_F(Handlers, ARightClickInPlaceOnTheSkinOpensTheMenuAndDragsNothing) {
  for (const char* name : {"Image1", "Image4", "Label3", "Label4"}) {
    // A click presses and releases at the same point, so nothing moves and the menu opens.
    QTest::mouseClick(Control<QWidget>(name), Qt::RightButton, {}, QPoint(5, 5));
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr) << name;
    EXPECT_EQ(menu->objectName(), QStringLiteral("WindowMenu"));
    menu->close();
  }
  EXPECT_EQ(Window().moves, 0);
}

TEST_F(Handlers, ControlsDoNotDragTheWindow) {
  // The right button pressed and released in place on any control must leave the move count at
  // zero.
  for (const char* name : {"btnPlay", "btnDur", "btnSesAcik", "btnKapat", "btnMinimize", "sndBar",
                           "sLink", "lKbps", "lHz", "lSol", "lSag"}) {
    QTest::mousePress(Control<QWidget>(name), Qt::RightButton, {}, QPoint(3, 3));
    QTest::mouseRelease(Control<QWidget>(name), Qt::RightButton, {}, QPoint(3, 3));
  }
  EXPECT_EQ(Window().moves, 0);
}

TEST_F(Handlers, CloseAndMinimize) {
  QTest::mouseClick(Control<QWidget>("btnMinimize"), Qt::LeftButton);
  EXPECT_TRUE(Window().windowState() & Qt::WindowMinimized);
  Window().showNormal();
  QTest::mouseClick(Control<QWidget>("btnKapat"), Qt::LeftButton);
  // The close button hides the window.
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(Handlers, TheLinkOpensTheStationSite) {
  EXPECT_EQ(Text("sLink"), QString::fromStdString(sources::StationHost()));
  QTest::mouseClick(Control<QWidget>("sLink"), Qt::LeftButton);
  ASSERT_EQ(urls_.urls.size(), 1u);
  EXPECT_EQ(urls_.urls[0], QUrl(QString::fromStdString(sources::StationSiteUrl())));
}

TEST_F(Handlers, DoubleClickOnTheStationLineOpensTheSiteOnlyForAnAddress) {
  // The two lower-case addresses open the site and the upper-case one and the plain names do not.
  // Whatever address is shown, the URL opened is always the station site.
  const std::pair<const char*, bool> table[] = {{"Servis Yok", false},
                                                {"www.kelvofm.com.tr", true},
                                                {"http://www.elsewhere.org/", true},
                                                {"WWW.KELVOFM.COM.TR", false},
                                                {"KELVO FM", false}};
  for (auto [shown, opens] : table) {
    ShowInStatusLine(shown);
    // Cleared for each row, so the count is this double-click's alone.
    urls_.urls.clear();
    QTest::mouseDClick(Control<QWidget>("Label4"), Qt::LeftButton);
    ASSERT_EQ(urls_.urls.size(), opens ? 1u : 0u) << shown;
    if (opens) {
      EXPECT_EQ(urls_.urls[0], QUrl(QString::fromStdString(sources::StationSiteUrl())));
    }
  }
}

TEST_F(Handlers, TheLinkShowsTheHandPointerWhileTheMouseIsOverIt) {
  QWidget* link = Control<QWidget>("sLink");
  // The enter point is local to the link at (5,5); the other two points are window and screen
  // positions.
  QEnterEvent enter(QPointF(5, 5), QPointF(95, 168), QPointF(95, 168));
  QCoreApplication::sendEvent(link, &enter);
  // Entering sets an application override cursor, and leaving must remove it so that none is left.
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(link, &leave);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Handlers, TheTwentyFirstClickOnTheFormatLabelsShowsTheStreamAddress) {
  // Twenty clicks open nothing. The 21st opens the dialog showing the default stream URL followed
  // by " - ".
  for (int i = 0; i < 20; ++i) QTest::mouseClick(Control<QWidget>("lKbps"), Qt::LeftButton);
  EXPECT_TRUE(inputs_.empty());
  QTest::mouseClick(Control<QWidget>("lKbps"), Qt::LeftButton);
  ASSERT_EQ(inputs_.size(), 1u);
  EXPECT_EQ(inputs_[0].title, "Bilgi");
  EXPECT_EQ(inputs_[0].prompt, QString::fromUtf8("Yayın Adresi :"));
  EXPECT_EQ(inputs_[0].value, QString::fromStdString(sources::DefaultStreamUrl() + " - "));
  // One more click, now on lHz, opens another dialog, so the count does not drop back to zero
  // after the first.
  QTest::mouseClick(Control<QWidget>("lHz"), Qt::LeftButton);
  EXPECT_EQ(inputs_.size(), 2u);
}

// Ten clicks on each label make twenty on one shared count, so the next click on either label
// opens the dialog.
TEST_F(Handlers, ClicksOnBothFormatLabelsCountTogether) {
  for (int i = 0; i < 10; ++i) QTest::mouseClick(Control<QWidget>("lKbps"), Qt::LeftButton);
  for (int i = 0; i < 10; ++i) QTest::mouseClick(Control<QWidget>("lHz"), Qt::LeftButton);
  EXPECT_TRUE(inputs_.empty());
  QTest::mouseClick(Control<QWidget>("lHz"), Qt::LeftButton);
  EXPECT_EQ(inputs_.size(), 1u);
}

}  // namespace
}  // namespace ui_test
