// The canvas text engine's fit, apart from the browser: the canvas reports a font's line box
// (ascent and descent) in fractional pixels, some browsers in whole ones; the engine keeps each
// rounded, and takes the largest size whose rounded box fits the cell, as FreeType and GDI do.
#pragma once

#include <cmath>

#include "font.h"
#include "font_fit.h"

// A font's line box as the browser reports it, in CSS pixels.
struct LineBox {
  double ascent = 0;
  double descent = 0;
};

// CSS sizes need not be whole pixels: the fit steps by a 64th of one, as FreeType's does.
inline constexpr int CANVAS_STEPS_PER_PIXEL = FINEST_STEPS_PER_PIXEL;

inline double CanvasSize(int steps) { return static_cast<double>(steps) / CANVAS_STEPS_PER_PIXEL; }

// The box in whole pixels: each side to the nearest, a half up; no box where a side is not a
// number (the browser refused the font string).
inline FontMetrics RoundedBox(const LineBox& box) {
  if (!std::isfinite(box.ascent) || !std::isfinite(box.descent)) return {0, 0};
  return {static_cast<int>(std::floor(box.ascent + 0.5)),
          static_cast<int>(std::floor(box.descent + 0.5))};
}

// The rounded box's height; -1 for a box that is no box (not a number, or below nothing).
inline int RoundedCell(const LineBox& box) {
  if (!std::isfinite(box.ascent) || !std::isfinite(box.descent)) return -1;
  const FontMetrics rounded = RoundedBox(box);
  const int cell = rounded.ascent + rounded.descent;
  return cell >= 0 ? cell : -1;
}

// The em size, in CSS pixels, whose rounded line box is the tallest that fits `cellHeight`,
// where `boxAt(size)` is the browser's line box at a size.
template <typename BoxAt>
double FitCanvasSize(int cellHeight, BoxAt&& boxAt) {
  const int steps = LargestFittingSize(
      cellHeight, LargestSizeFor(cellHeight, CANVAS_STEPS_PER_PIXEL),
      [&](int size) { return RoundedCell(boxAt(CanvasSize(size))); });
  return CanvasSize(steps);
}
