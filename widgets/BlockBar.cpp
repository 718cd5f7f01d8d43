/*
 * Implements TBlockBar's assignments and geometry. Each setter stores its value, recomputes what
 * derives from it (lengths, block map, colour tables, fill), then asks the host for a repaint.
 * Sizes pass through SizeChange, which replaces the image and, outside loading, calls Resize to
 * recompute inset and lengths and refit the fill through SetPosition. SetPosition turns position
 * against maximum into a fill length in pixels. Repaint marks the whole image stale, while
 * RepaintFill leaves that flag, so the next Paint may redraw only the lines that changed.
 */
#include "widgets/BlockBar.h"

#include <QFontMetrics>
#include <QLocale>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "widgets/GeneralNumber.h"

namespace widgets {

TBlockBar::TBlockBar(bool designing) : designing_(designing) {
  font_.font.setPixelSize(11);
  canvasFont_ = font_;
  blockMap_.assign(1, BlockCell{});
  blocksOn_ = false;
  showFullBlock_ = false;
  blockSize_ = 0;
  spaceSize_ = 0;
  orientation_ = boHorizontal;
  barKind_ = bkFlat;
  barLook_ = blMetal;
  fillLength_ = 0;
  // No window exists yet, so this first size reaches neither the host nor Resize.
  width_ = 64;
  height_ = 16;
  NewImage();
  shaped_ = true;
  shapeColor_ = RGB(0, 60, 116);  // dark blue
  startColor_ = finalColor_ = clLime;
  singleColor_ = true;
  backgroundColor_ = clWhite;
  showInactivePos_ = false;
  inactivePosColor_ = clGray;
  invertInactPos_ = false;
  maximum_ = 100;
  margin_ = 2;
  inset_ = 4;
  // At 64 wide with inset 4, the bar length is 60 and the minimum fill is 5.
  UpdateLengths();
  BuildColorTables();
  cornerRadius_ = 5;
  BuildCorners();
  caption_.clear();
  captionX_ = 0;
  captionY_ = 0;
  captionShown_ = false;
  autoCaption_ = autoHint_ = showPosAsPct_ = false;
  Repaint();
  // While designing, 50 of 100 on a 60-pixel bar gives a fill of 30; otherwise the fill starts
  // empty.
  SetPosition(designing_ ? 50 : 0);
}

// One size change of the control. Like the toolkit, an unchanged size is no change; the
// control is never smaller than nothing.
void TBlockBar::SizeChange(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The image and paint buffers take the new size before the host is told or the lengths are
  // recomputed.
  NewImage();
  if (host_) host_->SizeChanged(width_, height_);
  // While loading, inset and lengths keep their old values until a later Resize.
  if (!loading_) Resize();
}

void TBlockBar::SetWidth(int width) {
  SizeChange(width, height_);
}
void TBlockBar::SetHeight(int height) {
  SizeChange(width_, height);
}
void TBlockBar::SetSize(int width, int height) {
  SizeChange(width, height);
}

void TBlockBar::UpdateLengths() {
  barLength_ = Length() - inset_;
  // A fill that is not empty but shorter than this is raised to it.
  minFill_ = inset_ + 1;
}

void TBlockBar::SetOrientation(TBarOrientation value) {
  // While suspended, the size swap below only recomputes lengths in Resize, without rebuilding
  // tables or the fill for an orientation not yet set.
  suspended_ = true;
  if (value != orientation_) {
    // Turning vertical while wider than tall exchanges the sides: 64x16 passes through 64x64 and
    // becomes 16x64.
    if ((value == boVertical && height_ < width_) || (value == boHorizontal && width_ < height_)) {
      const int oldWidth = width_;
      const int oldHeight = height_;
      SetHeight(oldWidth);
      SetWidth(oldHeight);
    }
    orientation_ = value;
    if (designing_) std::swap(startColor_, finalColor_);
  }
  // Thickness is measured across the new orientation: 16 wide and vertical gives margin 2, while a
  // thickness under 10 gives 1.
  margin_ = Thickness() >= 10 ? 2 : 1;
  inset_ = 2 * margin_;
  UpdateLengths();
  suspended_ = false;
  BuildBlockMap();
  BuildColorTables();
  Repaint();
}

void TBlockBar::Resize() {
  inset_ = 2 * margin_;
  UpdateLengths();
  // Lengths are updated even while suspended, so they match each intermediate size.
  if (suspended_) return;
  if (blocksOn_) BuildBlockMap();
  BuildColorTables();
  SetPosition(position_);
}

void TBlockBar::SetBarKind(TBarKind value) {
  barKind_ = value;
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetBarLook(TBarLook value) {
  barLook_ = value;
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetRoundCorner(bool value) {
  cornerRadius_ = value ? 5 : 0;
  BuildCorners();
  Repaint();
}

void TBlockBar::SetBackgroundColor(TColor value) {
  backgroundColor_ = value;
  Repaint();
}

void TBlockBar::SetBarColor(TColor value) {
  singleColor_ = true;
  startColor_ = finalColor_ = value;
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetStartColor(TColor value) {
  startColor_ = value;
  singleColor_ = value == finalColor_;
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetFinalColor(TColor value) {
  finalColor_ = value;
  singleColor_ = value == startColor_;
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetShowInactivePos(bool value) {
  showInactivePos_ = value;
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetInvertInactPos(bool value) {
  invertInactPos_ = value;
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetInactivePosColor(TColor value) {
  inactivePosColor_ = value;
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetShaped(bool value) {
  shaped_ = value;
  Repaint();
}

void TBlockBar::SetShapeColor(TColor value) {
  shapeColor_ = value;
  Repaint();
}

void TBlockBar::SetBlockSize(int value) {
  SetBlockOrSpace(blockSize_, value);
}
void TBlockBar::SetSpaceSize(int value) {
  SetBlockOrSpace(spaceSize_, value);
}

void TBlockBar::SetBlockOrSpace(int& field, int value) {
  // The limit is the length inside both margins: 64 wide with margin 2 accepts up to 60. A larger
  // value is dropped without a repaint.
  if (value > Length() - 2 * margin_) return;
  // A negative value bypasses the limit above; the most negative one has no absolute value
  // in 32 bits and is taken as the largest.
  field = value == INT_MIN ? INT_MAX : std::abs(value);
  // Blocks show only when both block and space are positive.
  blocksOn_ = blockSize_ > 0 && spaceSize_ > 0;
  if (blocksOn_) BuildBlockMap();
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetShowFullBlock(bool value) {
  showFullBlock_ = value;
  if (value) BuildBlockMap();
  BuildColorTables();
  Repaint();
}

void TBlockBar::SetMaximum(int value) {
  // A negative maximum counts as 0; with 0, SetPosition only stores the position.
  maximum_ = std::max(value, 0);
  Repaint();
}

void TBlockBar::SetPosition(int value) {
  position_ = value;
  if (maximum_ == 0) return;
  // A position of zero or below empties the fill and leaves the percentage and hint as they were.
  if (value <= 0) {
    fillLength_ = 0;
    RepaintFill();
    return;
  }
  const int v = std::min(value, maximum_);
  // 64-bit product: a 32-bit one would wrap for a maximum above 21474836.
  percent_ = static_cast<double>(static_cast<std::int64_t>(v) * 100) / maximum_;
  const double px = barLength_ * percent_ / 100;
  // With bar 60 and maximum 100, position 5 gives px 3, below minFill 5, so the fill is 5;
  // position 50 gives px 30.
  if (px > 0 && px < minFill_) {
    fillLength_ = minFill_;
  } else if (px <= barLength_) {
    // Rounds to nearest in the current rounding mode, which by default sends ties to even: 30.5
    // gives 30.
    fillLength_ = static_cast<int>(std::nearbyint(px));
  } else {
    fillLength_ = barLength_;
  }
  if (autoHint_) {
    // The hint puts a space before the percent sign.
    hint_ = showPosAsPct_ ? PercentText() + QStringLiteral(" %") : QString::number(position_);
    if (host_) host_->HintChanged(hint_);
  }
  RepaintFill();
  if (hideOnTerminate_ && v == maximum_) {
    // What hideOnTerminate is defined to do, kept for a host that sets it: wait 100 ms on the
    // caller's thread, then hide. It blocks that thread; the player's meters never set it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SetVisible(false);
  }
}

QString TBlockBar::PercentText() const {
  // The percentage, written with the first character of the system locale's decimal point.
  return GeneralNumber(percent_, QLocale::system().decimalPoint().at(0));
}

void TBlockBar::SetCaption(const QString& value) {
  caption_ = value;
  LayoutCaption();
}

void TBlockBar::SetCaptionAlign(TAlignment value) {
  captionAlign_ = value;
  SetCaption(caption_);
}

void TBlockBar::LayoutCaption() {
  // An empty caption is hidden and keeps its last x and y.
  captionShown_ = !caption_.isEmpty();
  if (!captionShown_) return;
  const QFontMetrics metrics(canvasFont_.font);
  // The caption is centred vertically in canvasFont_. With width 64 and text 20 wide, x is 22 when
  // centred and 43 when right-justified.
  captionY_ = (height_ - metrics.height()) / 2;
  switch (captionAlign_) {
    case taLeftJustify:
      captionX_ = 0;
      break;
    case taCenter:
      captionX_ = (width_ - metrics.horizontalAdvance(caption_)) / 2;
      break;
    case taRightJustify:
      captionX_ = width_ - metrics.horizontalAdvance(caption_) - 1;
      break;
  }
}

void TBlockBar::SetAutoCaption(bool value) {
  autoCaption_ = value;
  Repaint();
}

void TBlockBar::SetVisible(bool value) {
  // The host hears only of a real change.
  if (value == visible_) return;
  visible_ = value;
  if (host_) host_->VisibleChanged(value);
}

void TBlockBar::Repaint() {
  // The next Paint redraws the whole image instead of only the lines whose look changed.
  wholeImage_ = true;
  RepaintFill();
}

void TBlockBar::RepaintFill() {
  ++repaintCount_;
  if (host_) host_->RepaintRequested();
}

void TBlockBar::NewImage() {
  image_ = QImage(width_, height_, QImage::Format_RGB32);
  // A size too large for an image leaves it null, and nothing is painted.
  const bool none = image_.isNull();
  // The sizes are multiplied as size_t, so a large width times height does not overflow int.
  base_.assign(none ? 0 : std::size_t(width_) * std::size_t(height_), 0);
  // One look for each line along the longer side covers either orientation; newLooks_ copies it,
  // so both buffers match.
  shownLooks_.assign(none ? 0 : std::size_t(std::max(width_, height_)), LineLook::kNone);
  newLooks_ = shownLooks_;
}

}  // namespace widgets
