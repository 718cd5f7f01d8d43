// Shows the player under a real X server with a station playing from the scripted engine,
// over a green backdrop, and writes a screenshot of the window's place on the screen to the
// path given as the first argument; with --composited, under the compositing manager that must
// be running (or start within seconds) on that server. Fails when the window is not at the screen's
// bottom right, when the cut-away corners do not show the backdrop or the key colour shows
// anywhere, or when plain skin pixels are not what the window system promises: the skin itself
// where nothing composites, the skin at alpha 229 over the backdrop under a compositing manager.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/Artwork.h"
#include "engine/fake/FakeEngine.h"
#include "player/Player.h"
#include "ui/DesktopCompositing.h"
#include "ui/EffectLabel.h"
#include "ui/Placement.h"
#include "ui/TfrmMain.h"

using namespace std::string_literals;

namespace {

const QColor kBackdrop(0x2e, 0xb8, 0x4a);
const QColor kKey(0xff, 0x00, 0xff);

std::shared_ptr<engine::FakeEngine> PlayingStation() {
  auto fake = std::make_shared<engine::FakeEngine>();
  engine::FakeEngine::Creation station;
  station.handle = 500;
  station.script.tags[BASS_TAG_ICY] =
      "ICY 200 OK\0icy-name:KELVO FM\0icy-genre:Pop\0icy-br:128\0\0"s;
  station.script.tags[BASS_TAG_META] =
      "StreamTitle='Sezen Aksu - G\xC3\xBCl\xC3\xBCmse (Canl\xC4\xB1)';StreamUrl='';\0"s;
  station.script.level = (0x9000u << 16) | 0x6E00u;
  fake->QueueCreation(station);
  return fake;
}

// The skin at alpha 229 over the backdrop, per channel, within rounding.
bool IsBlend(QColor shown, QColor skin) {
  const auto near = [](int value, int art, int backdrop) {
    return std::abs(value - (art * 229 + backdrop * 26) / 255) <= 2;
  };
  return near(shown.red(), skin.red(), kBackdrop.red()) &&
         near(shown.green(), skin.green(), kBackdrop.green()) &&
         near(shown.blue(), skin.blue(), kBackdrop.blue());
}

// Every pixel the skin keys out shows the backdrop: the outline, to the device pixel.
int CheckOutline(const QImage& shot, const QImage& skin) {
  int failures = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (skin.pixel(x, y) != kKey.rgb() || shot.pixelColor(x, y) == kBackdrop) continue;
      if (failures++ == 0) std::fprintf(stderr, "(%d,%d) is not cut away\n", x, y);
    }
  }
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.pixelColor(x, y) != kKey) continue;
      std::fprintf(stderr, "the key colour shows at (%d,%d)\n", x, y);
      return failures + 1;
    }
  }
  return failures;
}

// Drawn at a whole device pixel ratio, the meters' blocks are whole: each 1x pixel is a square
// of device pixels of one colour.
int CheckMetersAreWhole(const QImage& shot, int ratio) {
  int failures = 0;
  for (const QRect meter : {QRect(37, 29, 20, 112), QRect(58, 29, 20, 112)}) {
    for (int y = meter.top(); y <= meter.bottom(); ++y) {
      for (int x = meter.left(); x <= meter.right(); ++x) {
        const QRgb first = shot.pixel(x * ratio, y * ratio);
        for (int d = 1; d < ratio * ratio; ++d) {
          if (shot.pixel(x * ratio + d % ratio, y * ratio + d / ratio) == first) continue;
          if (failures++ == 0) std::fprintf(stderr, "the meter at (%d,%d) is smoothed\n", x, y);
          break;
        }
      }
    }
  }
  return failures;
}

int CheckPicture(const QImage& shot, bool composited, int ratio) {
  const QImage skin = artwork::LoadPicture(artwork::kSkin, ratio);
  int failures = CheckOutline(shot, skin) + CheckMetersAreWhole(shot, ratio);
  if (shot.pixelColor(271 * ratio, 100 * ratio) == kBackdrop) {
    std::fprintf(stderr, "the window's middle is missing\n");
    ++failures;
  }
  // Plain skin: no control lies on these.
  for (QPoint plain : {QPoint(537, 100), QPoint(470, 170), QPoint(300, 12)}) {
    const QColor shown = shot.pixelColor(plain * ratio);
    const QColor expected = skin.pixelColor(plain * ratio);
    const bool right = composited ? IsBlend(shown, expected) : shown == expected;
    std::fprintf(right ? stdout : stderr, "(%d,%d): skin %s shows %s\n", plain.x(), plain.y(),
                 qPrintable(expected.name()), qPrintable(shown.name()));
    if (!right) ++failures;
  }
  return failures;
}

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Ovanta Ziviv Odo");
  const bool wantComposited = argc == 3 && argv[2] == "--composited"s;
  if (argc != 2 && !wantComposited) {
    std::fprintf(stderr, "usage: %s <screenshot.png> [--composited]\n", argv[0]);
    return 2;
  }
  if (wantComposited && !WaitFor([] { return ui::DesktopComposites(); })) {
    std::fprintf(stderr, "no compositing manager runs\n");
    return 1;
  }
  engine::SetBackend(PlayingStation());

  QWidget backdrop(nullptr, Qt::FramelessWindowHint);
  backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
  backdrop.setStyleSheet("background: " + kBackdrop.name());
  backdrop.show();

  player::Player player;
  TfrmMain window(player);
  window.show();
  auto* kbps = window.findChild<ui::EffectLabel*>("lKbps");
  auto* title = window.findChild<ui::EffectLabel*>("Label3");
  if (!QTest::qWaitForWindowExposed(&window) ||
      !WaitFor([&] { return kbps->text().startsWith("128") && title->text().contains("Aksu"); })) {
    std::fprintf(stderr, "the station did not come up\n");
    return 1;
  }
  QTest::qWait(300);  // a few level ticks
  // Parts painted again must look as the first time (a translucent window must not darken).
  for (int i = 0; i < 3; ++i) {
    window.repaint(QRect(250, 0, 293, 193));
    QTest::qWait(20);
  }

  int failures = 0;
  const bool composited = ui::DesktopComposites();
  if (composited != wantComposited) {
    std::fprintf(stderr, "a compositing manager %s\n", composited ? "runs" : "is missing");
    ++failures;
  }
  const QRect place = window.geometry();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (place.topLeft() != ui::WindowPlacement(screen->geometry().size(), window.size())) {
    std::fprintf(stderr, "the window is at (%d,%d), not at the bottom right\n", place.x(),
                 place.y());
    ++failures;
  }
  const QImage shot =
      screen->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) return 1;
  const int ratio = qRound(window.devicePixelRatioF());
  std::printf("%s X11 session, device pixel ratio %d\n", composited ? "composited" : "uncomposited",
              ratio);
  failures += CheckPicture(shot, composited, ratio);
  return failures == 0 ? 0 : 1;
}
