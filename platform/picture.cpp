// The raster primitives of the window kit on a plain pixel buffer: areas, rectangles, lines,
// triangles and coverage masks. Every write is clipped to the picture.
#include "picture.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

Picture::Picture(int width, int height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      own_(static_cast<std::size_t>(width_) * height_, fill),
      pixels_(own_.data()) {}

Picture Picture::Over(Pixel* memory, int width, int height) {
  Picture picture;
  picture.width_ = std::max(width, 0);
  picture.height_ = std::max(height, 0);
  picture.pixels_ = memory;
  return picture;
}

Picture::Picture(const Picture& other)
    : width_(other.width_),
      height_(other.height_),
      own_(other.pixels_, other.pixels_ + static_cast<std::size_t>(other.width_) * other.height_),
      pixels_(own_.data()) {}

Picture& Picture::operator=(const Picture& other) {
  if (this != &other) *this = Picture(other);
  return *this;
}

// A vector keeps its buffer when moved, so pixels_ stays right whoever owns the pixels.
Picture::Picture(Picture&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      own_(std::move(other.own_)),
      pixels_(std::exchange(other.pixels_, nullptr)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  own_ = std::move(other.own_);
  pixels_ = std::exchange(other.pixels_, nullptr);
  return *this;
}

Rect FillArea(Picture& pic, const Rect& area, Pixel p) {
  const Rect clipped = Intersect(area, pic.Bounds());
  for (int y = clipped.y; y < clipped.Bottom(); ++y) {
    Pixel* row = pic.Row(y);
    std::fill(row + clipped.x, row + clipped.Right(), p);
  }
  return clipped;
}

Rect PaintRectangle(Picture& pic, int x1, int y1, int x2, int y2, Pixel outline,
                    const Pixel* fill) {
  // Corners far outside change nothing on the picture once they are moved to one pixel beyond
  // its edge (the ring stays off it), and then no difference can overflow.
  const int left = std::clamp(std::min(x1, x2), -1, pic.Width() + 1);
  const int right = std::clamp(std::max(x1, x2), -1, pic.Width() + 1);
  const int top = std::clamp(std::min(y1, y2), -1, pic.Height() + 1);
  const int bottom = std::clamp(std::max(y1, y2), -1, pic.Height() + 1);
  const Rect box{left, top, right - left, bottom - top};
  if (box.Empty()) return {};
  if (fill != nullptr) FillArea(pic, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, *fill);
  FillArea(pic, {box.x, box.y, box.w, 1}, outline);             // top
  FillArea(pic, {box.x, box.Bottom() - 1, box.w, 1}, outline);  // bottom
  FillArea(pic, {box.x, box.y, 1, box.h}, outline);             // left
  FillArea(pic, {box.Right() - 1, box.y, 1, box.h}, outline);   // right
  return Intersect(box, pic.Bounds());
}

Rect PaintLine(Picture& pic, int x1, int y1, int x2, int y2, Pixel p) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    pic.Set(x, y, p);
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
  const Rect span{std::min(x1, x2), std::min(y1, y2), dx + 1, -dy + 1};
  return Intersect(span, pic.Bounds());
}

namespace {

// Twice the signed area of (a, b, p): positive when p lies left of a->b in y-down coordinates.
long long EdgeFunction(long long ax, long long ay, long long bx, long long by, long long px,
                       long long py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

Rect PaintTriangle(Picture& pic, int x1, int y1, int x2, int y2, int x3, int y3, Pixel outline,
                   const Pixel* fill) {
  for (int v : {x1, y1, x2, y2, x3, y3}) {
    if (!TriangleCoordinateOk(v)) return {};
  }
  const int left = std::min({x1, x2, x3});
  const int top = std::min({y1, y2, y3});
  const Rect bounds{left, top, std::max({x1, x2, x3}) - left + 1, std::max({y1, y2, y3}) - top + 1};
  const Rect clipped = Intersect(bounds, pic.Bounds());
  if (fill != nullptr) {
    // Normalise the winding so that "inside" is the same sign for both orientations.
    const bool clockwise = EdgeFunction(x1, y1, x2, y2, x3, y3) < 0;
    const int bx = clockwise ? x3 : x2, by = clockwise ? y3 : y2;
    const int cx = clockwise ? x2 : x3, cy = clockwise ? y2 : y3;
    for (int y = clipped.y; y < clipped.Bottom(); ++y) {
      Pixel* row = pic.Row(y);
      for (int x = clipped.x; x < clipped.Right(); ++x) {
        if (EdgeFunction(x1, y1, bx, by, x, y) >= 0 && EdgeFunction(bx, by, cx, cy, x, y) >= 0 &&
            EdgeFunction(cx, cy, x1, y1, x, y) >= 0) {
          row[x] = *fill;
        }
      }
    }
  }
  PaintLine(pic, x1, y1, x2, y2, outline);
  PaintLine(pic, x2, y2, x3, y3, outline);
  PaintLine(pic, x3, y3, x1, y1, outline);
  return clipped;
}

Rect BlendMask(Picture& pic, int x, int y, const std::uint8_t* mask, int width, int height,
               int pitch, Pixel ink) {
  const Rect clipped = Intersect({x, y, width, height}, pic.Bounds());
  for (int py = clipped.y; py < clipped.Bottom(); ++py) {
    const std::uint8_t* coverage = mask + static_cast<std::size_t>(py - y) * pitch;
    Pixel* row = pic.Row(py);
    for (int px = clipped.x; px < clipped.Right(); ++px) {
      const unsigned a = coverage[px - x];
      if (a == 0) continue;
      const Pixel old = row[px];
      auto mix = [a](unsigned from, unsigned to) {
        return (from * (255 - a) + to * a + 127) / 255;
      };
      row[px] = MakePixel(mix(RedOf(old), RedOf(ink)), mix(GreenOf(old), GreenOf(ink)),
                          mix(BlueOf(old), BlueOf(ink)));
    }
  }
  return clipped;
}
