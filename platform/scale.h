// Whole-number display scales: on a high-density screen each picture pixel is shown as an
// n x n block of device pixels, never stretched by a fraction (cells would differ in width).
// Only a backend sees device pixels: it scales what it shows with these and divides its
// pointer positions back, so the kit above works in picture pixels alone.
#pragma once

#include <optional>
#include <string_view>

#include "picture.h"

inline constexpr int DESKTOP_SCALE = 0;  // no scale asked for: the desktop's own
inline constexpr int MIN_SCALE = 1;
inline constexpr int MAX_SCALE = 8;
inline constexpr double STANDARD_DPI = 96;  // the density a scale of 1 stands for

// The whole scale of a screen of `dpi` dots per inch: 192 is 2, 144 (150 %) is 1, from
// MIN_SCALE to MAX_SCALE; anything not a positive density is 1.
int ScaleOfDpi(double dpi);

// The value of Xft.dpi in a resource database's text (the root window's RESOURCE_MANAGER:
// "name:\tvalue" lines), when it holds one that is a number.
std::optional<double> XftDpi(std::string_view resources);

// The picture coordinate of a device coordinate at `scale`: every device pixel of a block is
// its picture pixel, also left of and above the window (a release off it).
constexpr int PicturePoint(int device, int scale) {
  return device >= 0 ? device / scale : -((-device + scale - 1) / scale);
}

// `area` of `picture` in whole blocks of `scale` into `device`, a picture-sized image at that
// scale whose rows are `deviceStride` pixels apart: its device area is area * scale. Each
// piece of a picture row is widened once, in the cache, and copied to its device rows.
void ScaleArea(const Picture& picture, const Rect& area, int scale, Pixel* device,
               int deviceStride);

// A display server that makes the blocks itself samples each device pixel d at its centre
// through a factor of 1 / scale in fixed point of 16 fractional bits (X's RENDER), rounded to
// the nearest: FixedInverse. Exact for 1, 2, 4 and 8; otherwise its error grows across the
// window, and a wide enough one would show a pixel's neighbour at the edge of a block.
inline constexpr int FIXED_POINT_ONE = 1 << 16;
constexpr int FixedInverse(int scale) { return (FIXED_POINT_ONE + scale / 2) / scale; }

// Whether every device pixel of a side `deviceSide` pixels long, sampled so, finds its own
// block's pixel: the factor's error across the side, with the rounding of the sample itself and
// the one unit a nearest filter takes off before it floors, stays inside half a pixel's block.
bool FixedInverseKeepsBlocks(int scale, int deviceSide);

// The smallest area of the picture whose blocks at `scale` cover `device` (a window system's
// rectangle to repaint, in device pixels).
constexpr Rect PictureAreaOf(const Rect& device, int scale) {
  const int left = PicturePoint(device.x, scale);
  const int top = PicturePoint(device.y, scale);
  const int right = PicturePoint(device.x + device.w - 1, scale) + 1;
  const int bottom = PicturePoint(device.y + device.h - 1, scale) + 1;
  return device.w <= 0 || device.h <= 0 ? Rect{} : Rect{left, top, right - left, bottom - top};
}

// The device pixels of `area` at `scale`.
constexpr Rect DeviceArea(const Rect& area, int scale) {
  return {area.x * scale, area.y * scale, area.w * scale, area.h * scale};
}
