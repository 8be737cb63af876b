// The figure the benchmarks measure and its floor's rows, shared by the Linux benchmark and the
// Windows timing: k = 8 from fixed seeds, computed here with plain arrays and the program's own
// generator, to be written and shown with none of the kit's calls.
#pragma once

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "picture.h"
#include "program_view.h"
#include "random.h"

namespace figure_floor {

using kaptest::HEIGHT;  // the program's window
using kaptest::WIDTH;

constexpr int COLORS = 8;                              // the run measured: k = 8
// Two figures in turn: every row of a run differs from the row on the screen, so that each is
// shown (the window sends only rows that changed).
constexpr std::array<unsigned, 2> SEEDS{20240611, 19700101};
constexpr int ROW_CELLS = 1003;                        // the edges included
constexpr int LIVE_CELLS = ROW_CELLS - 2;              // plotted at x 0 .. 1000
constexpr int GENERATIONS = 500;                       // rows of the figure area
constexpr int FORMULA_LENGTH = 3 * COLORS - 2;         // sums 0 .. 3k - 3
constexpr int INITIAL_CELL = 1;                        // the second row's edges for good

// The cell palette as pixels (0x00RRGGBB).
constexpr std::array<Pixel, kaptest::PALETTE.size()> PALETTE = [] {
  std::array<Pixel, kaptest::PALETTE.size()> pixels{};
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const color& c = kaptest::PALETTE[i];
    pixels[i] = MakePixel(c.ucRed, c.ucGreen, c.ucBlue);
  }
  return pixels;
}();

using Rows = std::vector<Pixel>;  // GENERATIONS rows of LIVE_CELLS pixels

// The bare computation: the run's draws from the same generator, plain arrays, one pixel
// written per live cell and generation.
inline void ComputeRows(unsigned seed, Rows& rows) {
  SeedRandom(seed);
  std::array<int, ROW_CELLS> rowA{};
  std::array<int, ROW_CELLS> rowB{};
  rowB.fill(INITIAL_CELL);
  for (int& cell : rowA) cell = RandInt(0, COLORS - 1);
  std::array<int, FORMULA_LENGTH> formula{};
  for (int& entry : formula) entry = RandInt(0, COLORS - 1);
  int* current = rowA.data();
  int* next = rowB.data();
  Pixel* out = rows.data();
  for (int g = 0; g < GENERATIONS; ++g) {
    for (int x = 1; x <= LIVE_CELLS; ++x) {
      next[x] = formula[static_cast<std::size_t>(current[x - 1] + current[x] + current[x + 1])];
      *out++ = PALETTE[static_cast<std::size_t>(current[x])];
    }
    std::swap(current, next);
  }
}

// The rows of the figure from SEEDS[which].
inline const Rows& FloorRows(std::size_t which) {
  static const std::array<Rows, SEEDS.size()> rows = [] {
    std::array<Rows, SEEDS.size()> computed;
    for (std::size_t i = 0; i < SEEDS.size(); ++i) {
      computed[i].resize(static_cast<std::size_t>(GENERATIONS) * LIVE_CELLS);
      ComputeRows(SEEDS[i], computed[i]);
    }
    return computed;
  }();
  return rows[which];
}

// The run's picture holds the floor's rows: both measure the same figures.
inline bool SameRowsAsFloor(const Picture& picture, std::size_t which) {
  const Rows& rows = FloorRows(which);
  for (int g = 0; g < GENERATIONS; ++g) {
    if (std::memcmp(picture.Row(g), rows.data() + static_cast<std::size_t>(g) * LIVE_CELLS,
                    sizeof(Pixel) * LIVE_CELLS) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace figure_floor
