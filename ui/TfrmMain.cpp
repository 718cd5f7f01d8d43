/*
 * Builds the frameless main window and ties its life to the player's engine. The constructor sets
 * up controls, timers and handlers, then starts the engine; a failed start stops the timers and
 * shows a box instead of shaping the window. The first non-spontaneous show places the window and
 * opens the first argument's station, and any exception it throws goes to the error box. Every
 * station request is passed to the player, and destruction ends the engine.
 */
#include "ui/TfrmMain.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <utility>

#include "assets/Artwork.h"
#include "engine/bass.h"
#include "player/Player.h"
#include "sources/Station.h"
#include "text/Text.h"
#include "ui/Boxes.h"
#include "ui/DesktopCompositing.h"
#include "ui/EffectLabel.h"
#include "ui/Placement.h"
#include "ui/WindowMenu.h"
#include "ui/WindowShape.h"

namespace {

// A function-local static, so the hook exists before any caller sets or reads it.
TfrmMain::HandlerErrorFunction& HandlerErrorHook() {
  static TfrmMain::HandlerErrorFunction hook;
  return hook;
}

// The message loop's error box, for when app/ has not installed its own.
void ShowHandlerError(const std::exception& error) {
  // An installed hook replaces the default box entirely.
  if (HandlerErrorHook()) return HandlerErrorHook()(error);
  QString text = QString::fromStdString(text::DisplayUtf8(error.what()));
  // A period is added only when the last character sorts after '.': "failed" becomes "failed.",
  // while text ending in '.', '!' or ')' is left as it is.
  if (!text.isEmpty() && text.back() > QLatin1Char('.')) text += QLatin1Char('.');
  ui::ShowMessageBox(
      {nullptr, QGuiApplication::applicationDisplayName(), text, QMessageBox::Critical});
}

constexpr int kTransparencyPercent = 10;

}  // namespace

void TfrmMain::SetHandlerErrorFunction(HandlerErrorFunction function) {
  HandlerErrorHook() = std::move(function);
}

TfrmMain::TfrmMain(player::Player& player, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), player_(player) {
  setObjectName("frmMain");
  setFixedSize(543, 193);
  // The timers must exist before FormCreate runs, because a failed engine start stops them through
  // RequestEnd.
  BuildControls();
  BuildTimers();
  ConnectHandlers();
  BuildListenerControls();
  FollowPlayer();
  FormCreate();
}

TfrmMain::~TfrmMain() {
  FormDestroy();
}

void TfrmMain::FormCreate() {
  ui::SetWindowTranslucency(this, kTransparencyPercent, ui::DesktopComposites());
  QCoreApplication::processEvents();

  // In each failure case RequestEnd runs before the box, so the timers are already stopped while
  // the modal box is open. The return also skips the window outline.
  switch (player_.StartEngine(this)) {
    case player::Player::EngineStart::kStarted:
      break;
    case player::Player::EngineStart::kWrongVersion:
      RequestEnd();
      ui::ShowMessageBox({nullptr, QString(),
                          QString::fromUtf8("BASS.DLL kütüphanesi bulunamadı.."),
                          QMessageBox::Critical});
      return;
    case player::Player::EngineStart::kNoDevice:
      RequestEnd();
      ShowEngineError(QStringLiteral("Cant initialize device"));
      return;
  }
  ui::SetWindowOutline(this, ui::RegionFromBitmap(artwork::LoadPicture(artwork::kSkin)));
}

// A window that will never be shown must not reconnect while its box is open.
void TfrmMain::RequestEnd() {
  endRequested_ = true;
  TimerKontrol->stop();
  tLevel->stop();
}

void TfrmMain::ShowEngineError(const QString& text) {
  const QString message = text + QStringLiteral("\n(error code: ") +
                          QString::number(BASS_ErrorGetCode()) + QLatin1Char(')');
  ui::ShowMessageBox({this, QString(), message, QMessageBox::NoIcon});
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs only once, and only for a show the program asked for; shows that come from the window
  // system, such as restoring the window, are skipped.
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  // An error must not cross Qt's event dispatch: it ends FormShow and goes to the error box.
  try {
    FormShow();
  } catch (const std::exception& error) {
    ShowHandlerError(error);
  }
}

void TfrmMain::FormShow() {
  raise();
  activateWindow();
  sLink->setText(QString::fromStdString(sources::StationHost()));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(ui::WindowPlacement(screen->geometry().size(), size()));
  }
  // Opens the argument given through SetFirstArgument, so that call must come before the first
  // show.
  OpenStation(firstArgument_);
  player_.SetVolumeFromEngine();
}

// Workers released from a blocked send find the process closing and touch nothing more.
void TfrmMain::FormDestroy() {
  player_.EndEngine();
}

void TfrmMain::SetFirstArgument(std::string argument) {
  firstArgument_ = std::move(argument);
}

void TfrmMain::WMOpenSource(const std::string& path) {
  OpenStation(path);
}

void TfrmMain::OpenStation(const std::string& path) {
  player_.OpenStation(path);
}

void TfrmMain::Raise() {
  // A minimized window is restored first; raise and activate alone would leave it minimized.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}
