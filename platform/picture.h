// A software picture and the raster primitives that paint it. Every primitive writes through
// one clipping setter, so nothing drawn off the picture can crash, and the pixel semantics of
// the whole kit live in this file and picture.cpp. Knows nothing of windows or displays.
#pragma once

#include <cstdint>
#include <vector>

#include "kit.h"

// 0x00RRGGBB: the layout of a 24-bit true-colour X image, so rows go to the screen unconverted.
using Pixel = std::uint32_t;

constexpr Pixel MakePixel(unsigned red, unsigned green, unsigned blue) {
  return (Pixel{red & 0xFFu} << 16) | (Pixel{green & 0xFFu} << 8) | Pixel{blue & 0xFFu};
}
constexpr unsigned RedOf(Pixel p) { return (p >> 16) & 0xFFu; }
constexpr unsigned GreenOf(Pixel p) { return (p >> 8) & 0xFFu; }
constexpr unsigned BlueOf(Pixel p) { return p & 0xFFu; }

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, Pixel fill);
  // A picture in memory that its owner keeps for as long as the picture lives (memory shared
  // with the X server): width * height pixels, row after row, as they are. A copy of it owns its
  // pixels; a picture moved from it still uses that memory.
  static Picture Over(Pixel* memory, int width, int height);

  Picture(const Picture& other);
  Picture& operator=(const Picture& other);
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  bool Contains(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height_);
  }

  // The one pixel setter: points outside the picture are ignored.
  void Set(int x, int y, Pixel p) {
    if (Contains(x, y)) pixels_[static_cast<std::size_t>(y) * width_ + x] = p;
  }
  // Outside the picture: 0 (black).
  Pixel Get(int x, int y) const {
    return Contains(x, y) ? pixels_[static_cast<std::size_t>(y) * width_ + x] : 0;
  }
  const Pixel* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }
  Pixel* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> own_;   // the pixels, unless they are somebody else's
  Pixel* pixels_ = nullptr;  // own_.data(), or the memory of Over
};

// Each primitive returns the area it may have changed, clipped to the picture.

// Paints the half-open area (clipped).
Rect FillArea(Picture& pic, const Rect& area, Pixel p);
// The rectangle x1..x2-1 by y1..y2-1 (corners in either order): its outermost one-pixel ring in
// `outline`, and when `fill` is set the rest in *fill.
Rect PaintRectangle(Picture& pic, int x1, int y1, int x2, int y2, Pixel outline, const Pixel* fill);
// Bresenham line, both end points included.
Rect PaintLine(Picture& pic, int x1, int y1, int x2, int y2, Pixel p);
// Triangle corners further from the origin than this are not drawn: the edge walk would take
// seconds, and the edge arithmetic would leave 64 bits.
inline constexpr int MAX_TRIANGLE_COORDINATE = 1 << 24;
constexpr bool TriangleCoordinateOk(int v) {
  return v >= -MAX_TRIANGLE_COORDINATE && v <= MAX_TRIANGLE_COORDINATE;
}

// The triangle through three points, either winding: when `fill` is set, every pixel whose
// centre lies inside or on the triangle in *fill, then the three edges in `outline`. Paints
// nothing when a coordinate is out of range (TriangleCoordinateOk).
Rect PaintTriangle(Picture& pic, int x1, int y1, int x2, int y2, int x3, int y3, Pixel outline,
                   const Pixel* fill);
// An 8-bit coverage mask (row-major, `pitch` bytes a row) blended in `ink` with its top-left
// corner at (x, y): coverage 255 paints ink, 0 leaves the pixel as it was.
Rect BlendMask(Picture& pic, int x, int y, const std::uint8_t* mask, int width, int height,
               int pitch, Pixel ink);
