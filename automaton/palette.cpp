// Every component is 0 or 1, so the kit's bytes are 0 or 255 whichever way it rounds.
#include "palette.h"

#include <array>
#include <cstddef>

namespace {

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

}  // namespace

const CellColor* CellColorOf(int cell) {
  if (cell < 0 || cell >= static_cast<int>(CELL_PALETTE.size())) return nullptr;
  return &CELL_PALETTE[static_cast<std::size_t>(cell)];
}
