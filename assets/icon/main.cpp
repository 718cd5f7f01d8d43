// Writes the player's icon as a desktop icon theme expects it, under the folder given first:
//   hicolor/<N>x<N>/apps/<id>.png, hicolor/scalable/apps/<id>.svg and
//   hicolor/symbolic/apps/<id>-symbolic.svg, where <id> is the second argument.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

#include "assets/icon/IconDrawing.h"

namespace {

// The square pixel sizes for hicolor/<N>x<N>. Each size is painted separately from the 128-unit
// drawing, not scaled down from one bitmap.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// mkpath creates every missing folder on the way and also succeeds when the folder already exists,
// so the tool can run again over an earlier output.
bool MakeFolder(const QDir& root, const QString& folder) {
  if (root.mkpath(folder)) return true;
  std::fprintf(stderr, "cannot make %s\n", qPrintable(root.filePath(folder)));
  return false;
}

// Names the format explicitly rather than relying on the file's suffix.
bool SavePng(const QImage& image, const QString& path) {
  QImageWriter writer(path, "png");
  if (writer.write(image)) return true;
  std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
  return false;
}

// Truncate stops a shorter new file from keeping the tail of an old one. Success also needs the
// full UTF-8 byte count to be written.
bool SaveText(const QString& text, const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
      file.write(text.toUtf8()) == text.toUtf8().size()) {
    return true;
  }
  std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
  return false;
}

}  // namespace

// Returns 2 for wrong arguments and 1 at the first folder or write failure. PNGs are written
// before the SVGs, so a failure part-way leaves the files already written in place.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output folder> <icon name>\n", argv[0]);
    return 2;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  const QString name = QString::fromLocal8Bit(argv[2]);
  const icon::Drawing& drawing = icon::TheDrawing();
  // For example, size 48 writes <root>/hicolor/48x48/apps/<name>.png after making that folder.
  for (int size : kSizes) {
    const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
    if (!MakeFolder(root, folder) ||
        !SavePng(icon::Paint(drawing, size),
                 root.filePath(folder + u'/' + name + QStringLiteral(".png")))) {
      return 1;
    }
  }
  const QString scalable = QStringLiteral("hicolor/scalable/apps");
  const QString symbolic = QStringLiteral("hicolor/symbolic/apps");
  // Both folders are made before either SVG is written, and the && chain skips every later step
  // once one fails.
  const bool ok = MakeFolder(root, scalable) && MakeFolder(root, symbolic) &&
                  SaveText(icon::ScalableSvg(drawing),
                           root.filePath(scalable + u'/' + name + QStringLiteral(".svg"))) &&
                  SaveText(icon::SymbolicSvg(drawing),
                           root.filePath(symbolic + u'/' + name + QStringLiteral("-symbolic.svg")));
  return ok ? 0 : 1;
}
