// The palette is given as fractions 0.0 to 1.0 of full intensity, the form that the kit's
// fractional SetPen and SetBrush take; the kit turns them into bytes (0 or 255 here).
#include "palette.h"

#include <array>

namespace {

struct CellColor {
  double red;
  double green;
  double blue;
};

constexpr std::array<CellColor, 8> CELL_PALETTE{{
    {0.0, 0.0, 0.0},  // 0 black
    {1.0, 1.0, 1.0},  // 1 white
    {1.0, 0.0, 0.0},  // 2 red
    {0.0, 0.0, 1.0},  // 3 blue
    {0.0, 1.0, 0.0},  // 4 green
    {0.0, 1.0, 1.0},  // 5 cyan
    {1.0, 1.0, 0.0},  // 6 yellow
    {1.0, 0.0, 1.0},  // 7 magenta
}};

constexpr int PEN_WIDTH = 1;  // one-pixel cells

}  // namespace

void DrawAPixel(window& w, int cell, int x, int y) {
  if (cell >= 0 && cell < static_cast<int>(CELL_PALETTE.size())) {
    const CellColor& c = CELL_PALETTE[static_cast<std::size_t>(cell)];
    w.SetPen(c.red, c.green, c.blue, PEN_WIDTH);
    w.SetBrush(c.red, c.green, c.blue);
  }
  w.DrawPixel(x, y);
}
