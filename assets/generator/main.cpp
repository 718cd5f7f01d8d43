// Writes the player's artwork into the folder given as the only argument, at device pixel
// ratios 1, 2 and 3: "skin.bmp", "skin@2x.bmp", "skin@3x.bmp" and so on.
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

#include "assets/generator/Painters.h"

namespace {

bool Save(const QImage& image, const QDir& dir, const char* name, int scale) {
  QString file = QLatin1String(name);
  if (scale > 1) file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(scale));
  QImageWriter writer(dir.filePath(file));
  if (writer.write(image)) return true;
  std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
  return false;
}

// The skin is painted once per scale and passed to every button, so each button blends into the
// same skin pixels. SoundOn and SoundOff share one spot because they are two states of one button.
// The && chain stops at the first failed write.
bool SaveAll(const QDir& out, int s) {
  using artwork::Glyph;
  const QImage skin = artwork::Skin(s);
  return Save(skin, out, "skin.bmp", s) &&
         Save(artwork::Button(skin, {502, 10}, 21, Glyph::Close, s), out, "kapat.bmp", s) &&
         Save(artwork::Button(skin, {477, 10}, 21, Glyph::Minimize, s), out, "minimize.bmp", s) &&
         Save(artwork::Button(skin, {18, 145}, 16, Glyph::Play, s), out, "play.bmp", s) &&
         Save(artwork::Button(skin, {36, 145}, 16, Glyph::Stop, s), out, "dur.bmp", s) &&
         Save(artwork::Button(skin, {54, 145}, 16, Glyph::SoundOn, s), out, "sesacik.bmp", s) &&
         Save(artwork::Button(skin, {54, 145}, 16, Glyph::SoundOff, s), out, "seskapali.bmp", s) &&
         Save(artwork::Logo(s), out, "logo.png", s);
}

}  // namespace

// Returns 2 for a wrong argument count and 1 when any write fails. Files written at earlier scales
// are left in place. The GUI application object exists before any painting, since the skin draws
// text with a font.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  for (int scale = 1; scale <= 3; ++scale) {
    if (!SaveAll(out, scale)) return 1;
  }
  return 0;
}
