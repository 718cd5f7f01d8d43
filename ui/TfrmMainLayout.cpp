// The window's controls: place, size, stacking order (later children lie above earlier ones)
// and look.
#include <QImage>
#include <QSlider>
#include <QTimer>
#include <utility>

#include "assets/Artwork.h"
#include "ui/AccessibleLabel.h"
#include "ui/EffectLabel.h"
#include "ui/Fonts.h"
#include "ui/ImageButton.h"
#include "ui/Picture.h"
#include "ui/TfrmMain.h"
#include "ui/WindowTexts.h"
#include "widgets/LevelMeter.h"

namespace {

constexpr char kSliderStyle[] = R"(
QSlider { background: transparent; }
QSlider::groove:horizontal {
  height: 4px; border-radius: 2px; margin: 0 2px;
  background: #050a16; border: 1px solid #3a5285;
}
QSlider::sub-page:horizontal {
  height: 4px; border-radius: 2px; margin: 0 2px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #e8901a, stop:1 #ffd27a);
  border: 1px solid #6b3d00;
}
QSlider::handle:horizontal {
  width: 12px; margin: -5px 0; border-radius: 7px;
  background: qradialgradient(cx:0.4, cy:0.35, radius:0.8, fx:0.4, fy:0.3,
                              stop:0 #ffffff, stop:0.5 #c9d8f2, stop:1 #5d7cb5);
  border: 1px solid #050810;
}
)";

// Sets the object name and the geometry in the parent's coordinates, then returns the same pointer
// with its own type so that the caller can go on configuring it.
template <typename T>
T* Place(T* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(name);
  control->setGeometry(left, top, width, height);
  return control;
}

// Buttons are square, size by size, and take their picture from the artwork named by picture.
ui::ImageButton* Button(QWidget* parent, const char* name, int left, int top, int size,
                        const char* picture) {
  auto* button = Place(new ui::ImageButton(parent), name, left, top, size, size);
  button->setArtwork(picture);
  return button;
}

ui::EffectLabel* Label(QWidget* parent, const char* name, QRect place, const QFont& font,
                       const ui::LabelStyle& style) {
  auto* label =
      Place(new ui::EffectLabel(parent), name, place.x(), place.y(), place.width(), place.height());
  label->setFont(font);
  label->setLabelStyle(style);
  return label;
}

// Only the title line wraps; the station line and the site link stay on one line. All three share
// white centred text with a one-pixel Cool effect in black.
ui::LabelStyle LineStyle(bool wraps, bool showAccelChar, ui::EffectDirection direction) {
  ui::LabelStyle style;
  style.textColor = QColor(0xFF, 0xFF, 0xFF);
  style.alignment = Qt::AlignCenter;
  style.wordWrap = wraps;
  style.effect = ui::TextEffect::Cool;
  style.depth = 1;
  style.effectColor = QColor(0, 0, 0);
  style.direction = direction;
  style.showAccelChar = showAccelChar;
  return style;
}

// The format labels are narrow and tall (19 or 15 by 108), so their text runs vertically from the
// top with word wrap and a flat Fun effect.
ui::LabelStyle FormatStyle(Qt::Alignment alignment, ui::EffectDirection direction) {
  ui::LabelStyle style;
  style.textColor = QColor(0xE9, 0xE9, 0xE9);
  style.alignment = alignment | Qt::AlignTop;
  style.wordWrap = true;
  style.effect = ui::TextEffect::Fun;
  style.depth = 0;
  style.effectColor = QColor(0, 0, 0);
  style.direction = direction;
  style.vertical = true;
  return style;
}

}  // namespace

// Children stack in creation order, so Image1, the skin, is created first to lie under everything,
// and the level meters come last. The window fonts are loaded before the TahomaFont and
// VerdanaFont calls below.
void TfrmMain::BuildControls() {
  using ui::EffectDirection;
  ui::LoadWindowFonts();
  ui::InstallAccessibleLabels();

  Image1 = Place(new ui::Picture(this), "Image1", 0, 0, 543, 193);
  Image1->setArtwork(artwork::kSkin);
  btnKapat = Button(this, "btnKapat", 502, 10, 21, artwork::kCloseButton);
  btnMinimize = Button(this, "btnMinimize", 477, 10, 21, artwork::kMinimizeButton);
  btnSesAcik = Button(this, "btnSesAcik", 54, 145, 16, artwork::kSoundOnButton);
  btnDur = Button(this, "btnDur", 36, 145, 16, artwork::kStopButton);
  btnPlay = Button(this, "btnPlay", 18, 145, 16, artwork::kPlayButton);
  // Its place here is only its first one: ShowMuted moves it onto btnSesAcik's place each time the
  // player is muted.
  btnSesKapali = Button(this, "btnSesKapali", 271, 120, 16, artwork::kSoundOffButton);
  btnSesKapali->hide();
  Image4 = Place(new ui::Picture(this), "Image4", 318, 31, 213, 135);
  Image4->setArtwork(artwork::kLogo);

  Label4 = Label(this, "Label4", {81, 45, 244, 30}, ui::TahomaFont(21, true),
                 LineStyle(false, true, EffectDirection::RightBottom));
  sndBar = Place(new QSlider(Qt::Horizontal, this), "sndBar", 66, 142, 255, 29);
  // The slider value is the player's volume: sndBarPropertiesChange passes it on. StepVolume moves
  // it by 5, so Up at 98 asks for 103 and the slider holds it at 100.
  sndBar->setRange(0, 100);
  sndBar->setSingleStep(1);
  sndBar->setTickPosition(QSlider::NoTicks);
  sndBar->setStyleSheet(QLatin1String(kSliderStyle));
  sndBar->setFocusPolicy(Qt::NoFocus);  // the window's keys move it, by steps of 5
  Label3 = Label(this, "Label3", {81, 74, 244, 64}, ui::TahomaFont(21, true),
                 LineStyle(true, false, EffectDirection::RightBottom));
  sLink = Label(this, "sLink", {90, 163, 353, 30}, ui::TahomaFont(20, true),
                LineStyle(false, true, EffectDirection::LeftBottom));
  lKbps = Label(this, "lKbps", {7, 31, 19, 108}, ui::VerdanaFont(12, false),
                FormatStyle(Qt::AlignRight, EffectDirection::Top));
  lKbps->setText(QStringLiteral("0 kbps aac"));
  lHz = Label(this, "lHz", {21, 31, 15, 108}, ui::VerdanaFont(12, false),
              FormatStyle(Qt::AlignLeft, EffectDirection::Right));
  lHz->setText(QStringLiteral("0 Hz"));
  // The two meters are created at x 58 and x 37, so the right meter lies to the right of the left
  // one.
  lSag = widgets::CreateLevelMeter(this, 58, 29);
  lSag->setObjectName(QStringLiteral("lSag"));
  lSol = widgets::CreateLevelMeter(this, 37, 29);
  lSol->setObjectName(QStringLiteral("lSol"));

  // Only the title-bar buttons get the hand cursor and a tooltip; the transport buttons get no
  // tooltip.
  for (ui::ImageButton* button : {btnKapat, btnMinimize}) {
    button->setCursor(Qt::PointingHandCursor);
  }
  btnKapat->setToolTip(QString::fromUtf8(ui::texts::kClose));
  btnMinimize->setToolTip(QString::fromUtf8(ui::texts::kMinimize));
  // Runs last because it dereferences every control built above.
  NameControls();
}

// What screen readers announce for each control.
void TfrmMain::NameControls() {
  namespace texts = ui::texts;
  const std::pair<QWidget*, const char*> names[] = {
      {btnPlay, texts::kPlay},        {btnDur, texts::kStop},    {btnSesAcik, texts::kMute},
      {btnSesKapali, texts::kUnmute}, {btnKapat, texts::kClose}, {btnMinimize, texts::kMinimize},
      {sndBar, texts::kVolume},       {lSol, texts::kLeftLevel}, {lSag, texts::kRightLevel},
  };
  // Buttons, the slider and the meters show no text, so their spoken name is set here.
  for (auto [control, name] : names) control->setAccessibleName(QString::fromUtf8(name));
  // A label's name is its text; what it is goes in its description.
  const std::pair<ui::EffectLabel*, const char*> labels[] = {
      {Label4, texts::kStationLine}, {Label3, texts::kTitleLine}, {sLink, texts::kSiteLink},
      {lKbps, texts::kBitrate},      {lHz, texts::kSampleRate},
  };
  for (auto [label, purpose] : labels) label->setAccessibleDescription(QString::fromUtf8(purpose));
  // Screen readers then treat the site line as a link rather than plain text.
  sLink->setAccessibleRole(QAccessible::Link);
}

// Only the intervals are set here; the timeout handlers are connected elsewhere. The watchdog
// fires every 25000 ms and the level feed every 20 ms, which is 50 times a second. Both start at
// once: ShowWatchdog later stops the watchdog while the player does not want to play, and
// FeedLevelsWhileSeen stops the feed while the meters are out of sight.
void TfrmMain::BuildTimers() {
  TimerKontrol = new QTimer(this);
  TimerKontrol->setObjectName("TimerKontrol");
  TimerKontrol->setInterval(25000);
  TimerKontrol->setTimerType(Qt::PreciseTimer);  // its period is observable: keep it exact
  tLevel = new QTimer(this);
  tLevel->setObjectName("tLevel");
  tLevel->setInterval(20);
  TimerKontrol->start();
  tLevel->start();
}
