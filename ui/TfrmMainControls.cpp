// The listener's controls beyond the buttons: keys, the mouse wheel, the right-button menu with
// the titles heard, and copying a title.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include "player/HeardTitles.h"
#include "player/Player.h"
#include "player/TitleHistoryFile.h"
#include "sources/Station.h"
#include "text/Text.h"
#include "ui/EffectLabel.h"
#include "ui/Picture.h"
#include "ui/TfrmMain.h"
#include "ui/WindowMenu.h"

namespace {

constexpr int kVolumeStep = 5;
constexpr int kWheelNotch = 120;  // QWheelEvent::angleDelta of one notch

QString ScreenText(const std::string& text) {
  return QString::fromStdString(text::DisplayUtf8(text));
}

}  // namespace

void TfrmMain::BuildListenerControls() {
  heardTitles_ = new player::HeardTitles(player_, player::TitleHistoryPath(), this);
  tSleep = new QTimer(this);
  tSleep->setObjectName(QStringLiteral("tSleep"));
  tSleep->setSingleShot(true);
  connect(tSleep, &QTimer::timeout, this, &TfrmMain::tSleepTimer);

  menu_ = std::make_unique<ui::WindowMenu>(nullptr);
  const ui::WindowMenu* menu = menu_.get();
  connect(menu, &ui::WindowMenu::copyRequested, this, &TfrmMain::CopyToClipboard);
  connect(menu, &ui::WindowMenu::copyTitleRequested, this,
          [this] { CopyToClipboard(CurrentSong()); });
  connect(menu, &ui::WindowMenu::sleepTimerChosen, this, &TfrmMain::SetSleepTimer);
  connect(menu, &ui::WindowMenu::songNotificationsToggled, this,
          &TfrmMain::SongNotificationsToggled);
  connect(menu, &ui::WindowMenu::siteRequested, this, &TfrmMain::OpenSite);
  connect(menu, &ui::WindowMenu::minimizeRequested, this, &TfrmMain::btnMinimizeClick);
  connect(menu, &ui::WindowMenu::closeRequested, this, &TfrmMain::btnKapatClick);

  // The wheel anywhere on the window moves the volume by the window's step, over the slider
  // too, which would take it for its own smaller steps.
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    control->installEventFilter(this);
  }
}

void TfrmMain::SetSongNotificationsChecked(bool on) {
  menu_->SetSongNotificationsChecked(on);
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) return CopyToClipboard(CurrentSong());
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
  // Some platforms also send the Menu key as a context menu event: one menu opens.
  if (menuKey) {
    if (!menu_->isVisible()) ShowMenu(KeyboardMenuPosition());
    return;
  }
  if (modifiers == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Space:
        if (!event->isAutoRepeat()) TogglePlaying();
        return;
      case Qt::Key_M:
        if (!event->isAutoRepeat()) ToggleMuted();
        return;
      case Qt::Key_Up:
        return StepVolume(1);
      case Qt::Key_Down:
        return StepVolume(-1);
      default:
        break;
    }
  }
  QWidget::keyPressEvent(event);
}

void TfrmMain::wheelEvent(QWheelEvent* event) {
  wheelAngle_ += event->angleDelta().y();
  const int notches = wheelAngle_ / kWheelNotch;
  wheelAngle_ -= notches * kWheelNotch;
  if (notches != 0) StepVolume(notches);
  event->accept();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (FollowRightButton(watched, event)) return true;
  if (event->type() == QEvent::Wheel && watched != this) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The right button on a surface that drags: the window moves once the pointer does, and a
// click where it was pressed opens the menu. Deciding on the move, not the press, keeps both:
// X11 opens a menu on the press, and the window manager's move would then hold the pointer the
// menu needs.
bool TfrmMain::FollowRightButton(QObject* watched, QEvent* event) {
  if (watched != Image1 && watched != Image4 && watched != Label3 && watched != Label4)
    return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::RightButton) return false;
      rightPress_ = mouse->globalPosition().toPoint();
      return true;
    }
    case QEvent::MouseMove: {
      if (!rightPress_) return false;
      const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      if ((at - *rightPress_).manhattanLength() >= QApplication::startDragDistance()) {
        rightPress_.reset();
        StartSystemMove();
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::RightButton || !rightPress_) return false;
      rightPress_.reset();
      ShowMenu(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::ContextMenu:  // the press's own, shown on the release instead
      return rightPress_.has_value() &&
             static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    default:
      return false;
  }
}

void TfrmMain::contextMenuEvent(QContextMenuEvent* event) {
  ShowMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                       : KeyboardMenuPosition());
  event->accept();
}

void TfrmMain::ShowMenu(QPoint globalPosition) {
  menu_->Refresh(heardTitles_->NewestFirst(), sleep_.Minutes(), sleep_.Left(Now()));
  menu_->popup(globalPosition);
}

// Where the eye already is: the title line.
QPoint TfrmMain::KeyboardMenuPosition() const {
  return Label3->mapToGlobal(QPoint(0, 0));
}

// As the media controls decide: what plays is stopped, anything else played.
void TfrmMain::TogglePlaying() {
  player_.RefreshPlaying();
  if (player_.Playing()) {
    btnDurClick();
  } else {
    btnPlayClick();
  }
}

void TfrmMain::ToggleMuted() {
  if (player_.Muted()) {
    btnSesKapaliClick();
  } else {
    btnSesAcikClick();
  }
}

// Through the slider, so that its change handler runs as for any change from code.
void TfrmMain::StepVolume(int steps) {
  sndBar->setValue(sndBar->value() + steps * kVolumeStep);
}

// The song on the title line; the station's name while the line shows none.
QString TfrmMain::CurrentSong() const {
  const std::string& line = player_.TitleLine();
  if (!line.empty() && line != sources::StationSlogan) return ScreenText(line);
  return ScreenText(player_.StationName());
}

void TfrmMain::CopyToClipboard(const QString& text) {
  if (text.isEmpty()) return;
  QGuiApplication::clipboard()->setText(text);
}
