// The tests' scaled mode: the same end-to-end tests, the program shown at a whole display scale,
// given to it as --scale n (KAPRENIA_TEST_SCALE=n) or as the desktop's density of d dots per
// inch (KAPRENIA_TEST_DPI=d: Xft.dpi on X, Windows' LogPixels under Wine), the scale then the
// whole number of 96s in d. The tests keep working
// in the drawing area's pixels: the X targets click each point at a device pixel of its block
// and read every block back, checked to be one colour.
#pragma once

#include <optional>

#include "picture.h"
#include "program_view.h"

namespace kaptest {

inline constexpr const char* TEST_SCALE_VARIABLE = "KAPRENIA_TEST_SCALE";
inline constexpr const char* TEST_DPI_VARIABLE = "KAPRENIA_TEST_DPI";
inline constexpr int UNSCALED = 1;
inline constexpr int DPI_PER_SCALE = 96;  // a desktop's density at scale 1

struct ScaleMode {
  int scale = UNSCALED;
  int dpi = 0;  // the desktop's density that asks for it; 0: --scale does
};

// The mode the environment asks for (KAPRENIA_TEST_DPI before KAPRENIA_TEST_SCALE); unscaled
// when neither is a whole number that makes a scale above 1.
ScaleMode TestScaleMode();

// The device coordinate where a point of the drawing area is clicked: the last device pixel of
// its block, which a display that rounded instead of dividing would take for the next one.
constexpr int DevicePoint(int point, int scale) { return point * scale + scale - 1; }

// The picture whose pixel (x, y) is the scale x scale block at (x * scale, y * scale) of
// `device`; nothing when a block holds more than one colour (the first such block's picture
// pixel in `mixed`) or when `device` is not whole blocks (mixed is then (-1, -1)).
std::optional<Picture> PictureOfBlocks(const Picture& device, int scale, Point& mixed);

// A capture read back in the drawing area's pixels: `device` as it is at scale 1, else its
// blocks, or an empty picture (told on standard error) when a block holds two colours.
Picture ReadBlocks(Picture device, int scale);

}  // namespace kaptest
