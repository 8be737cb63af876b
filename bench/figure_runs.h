// Whole figure runs as the program makes them on a GO (buffered window, new formula), two
// figures in turn, for the benchmarks of each real window: the run's rows are checked against
// the floor's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

#include "checked_vector.h"
#include "figure.h"
#include "figure_floor.h"
#include "random.h"
#include "window.h"

inline void RunFigures(benchmark::State& state, window& w) {
  using namespace figure_floor;
  w.SetBuffering(true);
  w.UpdateBuffer();
  const checkedvector<int> noFormula;
  std::size_t which = 0;
  for (auto _ : state) {
    which = 1 - which;
    SeedRandom(SEEDS[which]);
    benchmark::DoNotOptimize(MakeFigure(w, COLORS, true, noFormula));
  }
  if (!SameRowsAsFloor(w.Canvas(), which)) {
    state.SkipWithError("the run drew other rows than the floor");
  }
}
