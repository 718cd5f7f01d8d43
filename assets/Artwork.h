// Where the window finds its pictures among the embedded resources.
#pragma once

#include <QImage>

namespace artwork {

extern const char* const kSkin;            // 543 x 194, 24-bit, top-left pixel magenta
extern const char* const kCloseButton;     // 21 x 21, 24-bit on magenta
extern const char* const kMinimizeButton;  // 21 x 21
extern const char* const kPlayButton;      // 16 x 16
extern const char* const kStopButton;      // 16 x 16
extern const char* const kSoundOnButton;   // 16 x 16
extern const char* const kSoundOffButton;  // 16 x 16
extern const char* const kLogo;            // 213 x 135, RGBA

// One of the pictures above, read as the format its name ends in; a null image if it cannot
// be read.
QImage LoadPicture(const char* picture);

// The picture for a screen's device pixel ratio, with that ratio set: painted at 1x, 2x or 3x
// for a whole ratio; for a fractional one, the next set up scaled down smoothly, its key colour
// made transparent (so with an alpha channel, and no key colour left). Drawn, it
// covers the sizes above in device-independent pixels.
QImage LoadPicture(const char* picture, qreal devicePixelRatio);

}  // namespace artwork
