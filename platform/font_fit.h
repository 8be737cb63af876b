// How every text engine sizes a font for a cell: the largest size whose cell, in the engine's own
// whole pixels, is no taller than the asked height. Sizes are counted in the engine's own steps
// (a 64th of a pixel, a GDI height); an engine's rounding may skip a cell height, which is then
// fitted a pixel short rather than refused.
#pragma once

#include <climits>

#include "font.h"

// The search's upper end: a face whose cell is a quarter of its em is odd enough.
inline constexpr int LARGEST_EMS_PER_CELL = 4;

// The largest size from 1 to `largestSize` at which `cellAt(size)` (the cell in whole pixels,
// growing with the size, or negative where the engine cannot make that size) is at most
// `cellHeight`; 1 when none is, so that the smallest size is the engine's last try.
template <typename CellAt>
int LargestFittingSize(int cellHeight, int largestSize, CellAt&& cellAt) {
  int low = 1;
  int high = largestSize;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    const int cell = cellAt(middle);
    if (cell >= 0 && cell <= cellHeight) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// The finest steps an engine sizes by: FreeType's 26.6 fixed point, and the canvas's CSS pixels.
inline constexpr int FINEST_STEPS_PER_PIXEL = 64;

// The largest size a cell of `cellHeight` pixels is searched up to, in `stepsPerPixel` steps.
constexpr int LargestSizeFor(int cellHeight, int stepsPerPixel) {
  return LARGEST_EMS_PER_CELL * cellHeight * stepsPerPixel;
}
static_assert(LargestSizeFor(LARGEST_CELL_HEIGHT, FINEST_STEPS_PER_PIXEL) <= INT_MAX / 2,
              "the search's sizes of the tallest cell, in its finest steps, are ints");
