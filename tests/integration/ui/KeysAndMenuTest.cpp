/*
 * Checks the window's keyboard shortcuts, wheel volume steps and right-click menu. Keys go in
 * through the window handle, wheel events are sent straight to a widget, and status changes such
 * as a new title are pushed through the status path's RunOnWindow. Menu entries are found by
 * object name. The list of heard titles is checked for order, repeats, escaping and copying, and
 * is shown to survive a new window and player. SetUp waits for the first worker to finish and
 * clears the clipboard, so only each test's own actions show.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <utility>

#include "sources/Station.h"
#include "stream/StatusPath.h"
#include "tests/integration/ui/WindowFixture.h"

namespace ui_test {
namespace {

class KeysAndMenu : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowWindow();
    // The first show's worker has said all it will ("connecting" puts the slogan back).
    ASSERT_TRUE(PumpUntil([&] { return player_->WorkerGeneration() == 0; }));
    // Cleared so that text copied by an earlier test cannot pass a clipboard check.
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    // A menu left open by a failed check is closed before the window is torn down.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    WindowTest::TearDown();
  }
  QSlider* Slider() { return Control<QSlider>("sndBar"); }
  // Through the window system's path, so that whatever holds the focus is passed.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Window().windowHandle(), key, modifiers);
  }
  void Wheel(QWidget* target, int angle) {
    // angleDelta is (0, angle), where 120 is one notch of a common wheel. The event lands at local
    // (3,3), mapped to its global position.
    QWheelEvent wheel(QPointF(3, 3), target->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }
  // A failed RunOnWindow is recorded, and the ASSERT returns from Send only.
  void Send(std::function<void(stream::StationState&)> action) {
    ASSERT_TRUE(player_->StatusPath().RunOnWindow(stream::kAnyGeneration, action));
  }
  // Sets both the title line and the now-playing title; the heard list and Ctrl+C read what this
  // sets.
  void Hear(const char* title) {
    Send([&](stream::StationState& station) {
      station.SetTitleLine(title);
      station.SetNowPlaying(title);
    });
  }
  // Right-clicks the title line (a label passes it on to the window) and returns the menu.
  QMenu* RightClick() {
    QWidget* line = Control<QWidget>("Label3");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            line->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(line, &event);
    // Null when no QMenu popped up.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  static QAction* Entry(QMenu* menu, const char* name) {
    // A missing entry records a non-fatal failure and returns null.
    auto* action = menu->findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  static QStringList Texts(QMenu* menu) {
    QStringList texts;
    // A separator adds an empty string.
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  }
};

TEST_F(KeysAndMenu, SpaceStopsWhatPlaysAndPlaysWhatIsStopped) {
  // A playing fake stream first, so the first Space has something to stop.
  PlayingStream();
  Key(Qt::Key_Space);
  EXPECT_FALSE(player_->WantsToPlay());
  EXPECT_TRUE(CalledWith("Stop"));
  Key(Qt::Key_Space);
  EXPECT_TRUE(player_->WantsToPlay());
  EXPECT_TRUE(CalledWith("Start"));
}

TEST_F(KeysAndMenu, MMutesAndUnmutesLikeTheButtons) {
  // At 40 the engine volume is 0.4. Muting sets it to 0, and unmuting sets 0.4 back.
  Slider()->setValue(40);
  Key(Qt::Key_M);
  EXPECT_TRUE(player_->Muted());
  EXPECT_FALSE(Control<QWidget>("btnSesKapali")->isHidden());
  EXPECT_EQ(fake_->Volume(), 0.0f);
  Key(Qt::Key_M);
  EXPECT_FALSE(player_->Muted());
  EXPECT_FALSE(Control<QWidget>("btnSesAcik")->isHidden());
  EXPECT_EQ(fake_->Volume(), 0.4f);
}

TEST_F(KeysAndMenu, ArrowsAndTheWheelAnywhereMoveTheVolumeByFive) {
  Slider()->setValue(50);
  // Each arrow moves by 5. 50 goes to 55, and the engine gets 0.55; two presses of Down take 55 to
  // 45.
  Key(Qt::Key_Up);
  EXPECT_EQ(player_->Volume(), 55);
  EXPECT_EQ(fake_->Volume(), 0.55f) << "the slider's change handler ran";
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Slider()->value(), 45);

  // One notch per place; the slider itself takes no smaller step.
  const std::pair<const char*, int> table[] = {
      {"Label3", 50}, {"sndBar", 55}, {"btnPlay", 60}, {"Image1", 65}, {"lSol", 70}};
  for (auto [place, volume] : table) {
    Wheel(Control<QWidget>(place), 120);
    EXPECT_EQ(player_->Volume(), volume) << place;
  }
  // -240 is two notches down, 70 to 60. The two 60s add up to one notch: the first leaves 60 and
  // the second makes 65.
  Wheel(&Window(), -240);
  EXPECT_EQ(player_->Volume(), 60);
  Wheel(&Window(), 60);  // half a notch of a fine wheel: no step yet
  EXPECT_EQ(player_->Volume(), 60);
  Wheel(&Window(), 60);
  EXPECT_EQ(player_->Volume(), 65);

  // The volume is clamped. 98 plus 5 gives 100, and 3 minus 5 gives 0.
  Slider()->setValue(98);
  Key(Qt::Key_Up);
  EXPECT_EQ(player_->Volume(), 100);
  Slider()->setValue(3);
  Wheel(&Window(), -120);
  EXPECT_EQ(player_->Volume(), 0);
}

TEST_F(KeysAndMenu, CtrlCCopiesTheSongOrElseTheStation) {
  // With the slogan on the title line there is no song, so Ctrl+C copies the station name.
  Send([](stream::StationState& station) {
    station.SetStationName("KELVO FM");
    station.SetTitleLine(sources::StationSlogan);
  });
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("KELVO FM"));
  Hear("Sezen Aksu - G\xFCl\xFC\xFEte");  // code page 1254, as a station sends it
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Sezen Aksu - Gülüşte"));
}

TEST_F(KeysAndMenu, TheMenuOpensFromTheRightButtonTheMenuKeyAndShiftF10) {
  // All three openers must show the same eight entries; the separator shows as an empty text.
  const std::function<void()> openers[] = {
      [&] { RightClick(); },
      [&] { Key(Qt::Key_Menu); },
      [&] { Key(Qt::Key_F10, Qt::ShiftModifier); },
  };
  for (const auto& open : openers) {
    open();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("WindowMenu"));
    EXPECT_EQ(Texts(menu),
              (QStringList{
                  QString::fromUtf8("Çalınan parçalar"), QString::fromUtf8("Parça adını kopyala"),
                  QString::fromUtf8("Uyku zamanlayıcısı"), QString::fromUtf8("Şarkı bildirimleri"),
                  QString(), QString::fromUtf8("İstasyonun sitesi"), QStringLiteral("Simge Durumu"),
                  QStringLiteral("Kapat")}));
    menu->close();
  }
  EXPECT_EQ(Window().moves, 0) << "the menu is no drag";
}

TEST_F(KeysAndMenu, TheTitlesHeardNewestFirstAndAClickCopiesOne) {
  QMenu* menu = RightClick();
  auto* titles = menu->findChild<QMenu*>(QStringLiteral("heardTitles"));
  ASSERT_NE(titles, nullptr);
  // With nothing heard, the submenu holds one disabled entry.
  ASSERT_EQ(titles->actions().size(), 1);
  EXPECT_FALSE(titles->actions()[0]->isEnabled()) << "none yet";
  menu->close();

  // The second "A & B" repeats the first directly and is dropped. The last one, after "C", is
  // kept: three entries, newest first.
  for (const char* title : {"A & B", "A & B", "C", "A & B"}) Hear(title);
  menu = RightClick();
  const QList<QAction*> heard = titles->actions();
  ASSERT_EQ(heard.size(), 3) << "a repeat is no new entry";
  // Each entry starts with HH:mm and two spaces. The previous minute is accepted too, in case the
  // clock turned over between Hear and this check.
  const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm"));
  const QString before = QTime::currentTime().addSecs(-60).toString(QStringLiteral("HH:mm"));
  for (auto [action, title] :
       {std::pair{heard[0], "A && B"}, {heard[1], "C"}, {heard[2], "A && B"}}) {
    const QString text = action->text();
    EXPECT_TRUE(text == now + QStringLiteral("  ") + QLatin1String(title) ||
                text == before + QStringLiteral("  ") + QLatin1String(title))
        << text.toStdString();
  }
  // An entry copies its own title, and copyTitle copies the title now playing, the last "A & B".
  heard[1]->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("C"));
  Entry(menu, "copyTitle")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A & B"));
}

TEST_F(KeysAndMenu, TheTitlesHeardOutliveTheWindow) {
  for (const char* title : {"First", "Second"}) Hear(title);
  // The window goes first, then the player, before a new player is made. The heard titles still
  // come back, newest first.
  window_.reset();
  player_.reset();  // one player at a time
  player_ = std::make_unique<player::Player>();
  ShowWindow();
  auto* titles = RightClick()->findChild<QMenu*>(QStringLiteral("heardTitles"));
  ASSERT_EQ(titles->actions().size(), 2);
  EXPECT_TRUE(titles->actions()[0]->text().endsWith(QStringLiteral("Second")));
  EXPECT_TRUE(titles->actions()[1]->text().endsWith(QStringLiteral("First")));
}

TEST_F(KeysAndMenu, SiteMinimiseAndClose) {
  Entry(RightClick(), "stationSite")->trigger();
  ASSERT_EQ(urls_.urls.size(), 1u);
  EXPECT_EQ(urls_.urls[0], QUrl(QString::fromStdString(sources::StationSiteUrl())));
  Entry(RightClick(), "minimize")->trigger();
  EXPECT_TRUE(Window().windowState() & Qt::WindowMinimized);
  Window().showNormal();
  Entry(RightClick(), "close")->trigger();
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(KeysAndMenu, SongNotificationsEntrySaysOnlyTheListenersChoice) {
  QSignalSpy toggled(&Window(), &TfrmMain::SongNotificationsToggled);
  QAction* entry = Entry(RightClick(), "songNotifications");
  EXPECT_TRUE(entry->isCheckable());
  EXPECT_FALSE(entry->isChecked());
  // Triggering the checkable entry checks it and emits true. Setting the check from code
  // afterwards emits nothing, so the count stays at one.
  entry->trigger();
  ASSERT_EQ(toggled.size(), 1);
  EXPECT_EQ(toggled[0][0].toBool(), true);
  Window().SetSongNotificationsChecked(false);
  EXPECT_FALSE(entry->isChecked());
  Window().SetSongNotificationsChecked(true);
  EXPECT_TRUE(entry->isChecked());
  EXPECT_EQ(toggled.size(), 1);
}

}  // namespace
}  // namespace ui_test
