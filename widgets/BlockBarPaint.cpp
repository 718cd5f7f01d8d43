// Painting: outline, lit lines, inactive lines, caption, straight into the off-screen image.
// Only table look-ups and index comparisons here; nothing is allocated unless a caption shows.
// Which lines are lit or inactive is worked out first, so that a new fill redraws only the
// lines whose look changed and puts back the outline under a line that is no longer drawn.
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "widgets/BlockBar.h"

namespace widgets {

namespace {

// System colour indices (top byte 0x80) resolve to the desktop's colours.
QRgb Resolve(TColor c) {
  if ((c & 0xFF000000u) == 0x80000000u) {
    const QPalette palette = QGuiApplication::palette();
    return (c == clWindowText ? palette.color(QPalette::WindowText)
                              : palette.color(QPalette::Window))
        .rgb();
  }
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

// Where lines may be drawn: the position and cross index ranges that lie inside both the
// tables and the image, whatever state the bar is in.
struct TBlockBar::Lines {
  std::uint32_t* bits;
  int stride;
  bool horizontal;
  int crossFirst;
  int crossLast;

  void Set(int p, const std::uint32_t* colours) const {
    if (horizontal) {
      for (int c = crossFirst; c <= crossLast; ++c) bits[c * stride + p] = colours[c];
    } else {
      std::uint32_t* row = bits + p * stride;
      for (int c = crossFirst; c <= crossLast; ++c) row[c] = colours[c];
    }
  }

  // Puts back what line p showed before any line was drawn.
  void Restore(int p, const std::uint32_t* base, int width, int height) const {
    if (horizontal) {
      for (int y = 0; y < height; ++y) bits[y * stride + p] = base[y * width + p];
    } else {
      std::copy_n(base + p * width, width, bits + p * stride);
    }
  }
};

void TBlockBar::Paint() {
  if (image_.isNull()) {
    paintedArea_ = QRect();
    return;
  }
  // A caption is drawn over the lines, so with one the whole image is drawn again.
  const bool linesOnly =
      !wholeImage_ && paintedKey_ == image_.cacheKey() && !captionShown_ && !autoCaption_;
  if (linesOnly) {
    PaintChangedLines();
  } else {
    PaintWhole();
  }
  paintedKey_ = image_.cacheKey();
}

void TBlockBar::PaintWhole() {
  // The toolkit composes each paint from the control's ordinary background.
  image_.fill(Resolve(controlColor_));
  PaintOutline();
  std::copy_n(reinterpret_cast<const std::uint32_t*>(image_.constBits()), base_.size(),
              base_.begin());
  LineLooks(shownLooks_);
  const Lines lines = LineWriter();
  for (int p = 0; p < int(shownLooks_.size()); ++p) {
    if (shownLooks_[p] != LineLook::kNone) PaintLine(lines, p, shownLooks_[p]);
  }
  if (autoCaption_) {
    SetCaption(showPosAsPct_ ? PercentText() + QStringLiteral("%") : QString::number(position_));
  }
  PaintCaption();
  paintedArea_ = image_.rect();
  wholeImage_ = false;
}

void TBlockBar::PaintChangedLines() {
  LineLooks(newLooks_);
  int first = -1;
  int last = -1;
  for (int p = 0; p < int(newLooks_.size()); ++p) {
    if (newLooks_[p] == shownLooks_[p]) continue;
    if (first < 0) first = p;
    last = p;
  }
  paintedArea_ = QRect();
  // Nothing changed: the image is left untouched, so its key stays what it was.
  if (first < 0) return;
  const Lines lines = LineWriter();
  for (int p = first; p <= last; ++p) {
    if (newLooks_[p] != shownLooks_[p]) PaintLine(lines, p, newLooks_[p]);
  }
  shownLooks_.swap(newLooks_);
  const int count = last - first + 1;
  paintedArea_ = orientation_ == boHorizontal ? QRect(first, 0, count, height_)
                                              : QRect(0, first, width_, count);
}

void TBlockBar::PaintOutline() {
  if (!shaped_) return;
  const QRgb border = Resolve(shapeColor_);
  const QRgb inside = Resolve(backgroundColor_);
  const int corner = int(cornerCut_.size());
  auto cutAt = [&](int y) {
    const int fromEdge = std::min(y, height_ - 1 - y);
    return fromEdge < corner ? cornerCut_[fromEdge] : 0;
  };
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    const int cut = cutAt(y);
    const int left = cut;
    const int right = width_ - 1 - cut;
    if (left > right) continue;
    if (y == 0 || y == height_ - 1) {
      std::fill(row + left, row + right + 1, border);
      continue;
    }
    // Where the corner curves, the border runs along the row up to the next row outward.
    const int outer = cutAt(y < height_ / 2 ? y - 1 : y + 1);
    const int edge = std::max(cut, outer - 1);
    std::fill(row + left, row + right + 1, inside);
    std::fill(row + left, row + std::min(edge, right) + 1, border);
    std::fill(row + std::max(width_ - 1 - edge, left), row + right + 1, border);
  }
}

std::pair<int, int> TBlockBar::CrossRange() const {
  const int across = orientation_ == boHorizontal ? height_ : width_;
  return {std::max(inset_ - 1, 0), std::min({Thickness() - inset_, pixelCount_ - 1, across - 1})};
}

TBlockBar::Lines TBlockBar::LineWriter() {
  const auto [crossFirst, crossLast] = CrossRange();
  return {reinterpret_cast<std::uint32_t*>(image_.bits()), int(image_.bytesPerLine() / 4),
          orientation_ == boHorizontal, crossFirst, crossLast};
}

void TBlockBar::PaintLine(const Lines& lines, int p, LineLook look) {
  switch (look) {
    case LineLook::kLit:
      lines.Set(p, barPixels_.data() + std::size_t(p) * pixelCount_);
      break;
    case LineLook::kInactive:
      lines.Set(p, inactivePixels_.data());
      break;
    case LineLook::kNone:
      lines.Restore(p, base_.data(), width_, height_);
      break;
  }
}

// A line drawn twice shows the second drawing, as on a canvas.
void TBlockBar::LineLooks(std::vector<LineLook>& looks) const {
  std::fill(looks.begin(), looks.end(), LineLook::kNone);
  const bool horizontal = orientation_ == boHorizontal;
  const int along = horizontal ? width_ : height_;
  const auto [crossFirst, crossLast] = CrossRange();
  if (crossFirst > crossLast) return;  // lines without a pixel across change nothing
  const int tableLast = int(barColors_.size()) - 1;
  const int mapLast = blocksOn_ ? int(blockMap_.size()) - 1 : tableLast;
  const int last = std::min({barLength_, tableLast, mapLast, along - 1, int(looks.size()) - 1});
  auto lit = [&](int p) { looks[std::size_t(p)] = LineLook::kLit; };
  auto inactive = [&](int p) { looks[std::size_t(p)] = LineLook::kInactive; };
  auto inBlock = [&](int p) { return blockMap_[p].inBlock; };
  // A fill beyond the bar's end (a bar no longer than twice its inset, or a margin changed
  // by an orientation assignment) is drawn as a full bar.
  const int fill = std::min(fillLength_, barLength_);

  if (horizontal) {
    for (int p = std::max(inset_ - 1, 0); p <= std::min(fill, last); ++p) {
      if (!blocksOn_) {
        lit(p);
      } else if (inBlock(p)) {
        if (!showFullBlock_ || blockMap_[p].blockEnd <= fill) {
          lit(p);
        } else if (showInactivePos_) {
          inactive(p);
        }
      }
    }
    if (!showInactivePos_) return;
    for (int p = fill >= 3 ? fill + 1 : 3; p <= last; ++p) {
      if (!blocksOn_ || inBlock(p)) inactive(p);
    }
    return;
  }

  const int top = height_ - fill;
  for (int p = std::min(barLength_ - 1, last); p >= std::max(top, 0); --p) {
    if (!blocksOn_) {
      lit(p);
    } else if (inBlock(p)) {
      if (!showFullBlock_ || blockMap_[p].blockEnd >= top) {
        lit(p);
      } else if (showInactivePos_) {
        inactive(p);
      }
    }
  }
  if (!showInactivePos_) return;
  for (int p = std::min(fill >= 3 ? top - 1 : barLength_, last); p >= std::max(inset_, 0); --p) {
    if (!blocksOn_ || inBlock(p)) inactive(p);
  }
}

void TBlockBar::PaintCaption() {
  if (!captionShown_) return;
  QPainter painter(&image_);
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setFont(canvasFont_.font);
  painter.setPen(QColor::fromRgb(Resolve(canvasFont_.color)));
  painter.drawText(captionX_, captionY_ + painter.fontMetrics().ascent(), caption_);
}

}  // namespace widgets
