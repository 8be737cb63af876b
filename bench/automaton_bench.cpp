// A whole figure run (MakeFigure, 8 colours, 500 generations each shown) on the headless window
// and on the backend's real window (OpenDisplay: the X11 window here), against the floor it cannot
// beat: a bare loop that writes the same 500 rows of 1001 pixels into the memory the X11 window is
// shown from and shows one row at a time, and the bare computation of those rows with no display.
// Iterations draw two figures in turn (the generator seeded anew each time), and the bench checks
// that the run's rows are the floor's rows. The same run and floors at display scale 2 (each pixel
// a 2 x 2 block), where the window's server makes the blocks. Every figure clears its field before
// its rows: a floor that does so too holds the pixels that grow with the scale, where the rows
// alone are bound by their requests. The cases of the real window (named x11) need DISPLAY;
// scripts/bench.sh runs this under Xvfb and prints the ratios.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "backend.h"
#include "checked_vector.h"
#include "figure.h"
#include "figure_floor.h"
#include "figure_runs.h"
#include "headless_display.h"
#include "program_view.h"
#include "random.h"
#include "window.h"
#include "x_harness.h"

namespace {

using kaptest::HasDisplay;
using namespace figure_floor;

constexpr const char* BENCH_TITLE = "kaprenia bench";  // the kit's window here

void WholeRunHeadless(benchmark::State& state) {
  window w(std::make_unique<HeadlessDisplay>(WIDTH, HEIGHT), WIDTH, HEIGHT);
  RunFigures(state, w);
}

constexpr int SCALED = 2;  // the scaled cases' display scale

void WholeRunX11(benchmark::State& state, int scale) {
  std::string error;
  std::unique_ptr<Display> display =
      HasDisplay() ? OpenDisplay(WIDTH, HEIGHT, 0, 0, scale, error) : nullptr;
  if (!display) {
    state.SkipWithError(("no X11 window: " + error).c_str());
    return;
  }
  window w(std::move(display), WIDTH, HEIGHT);
  w.ChangeTitle(BENCH_TITLE);
  RunFigures(state, w);
}

// What a floor of a shown run does besides writing and showing its rows one by one.
enum class FloorRun {
  ROWS,         // nothing else
  WAITED_ROWS,  // each row waits for the server's answer before the next is written
  FIELD_FIRST,  // the figure's field is cleared and shown first, as every figure's is
};

// The floor of a shown run: the rows written pixel by pixel straight into the memory that the
// X11 window is shown from, each shown as soon as it is written, with none of the kit's calls.
// WAITED_ROWS costs a round trip a row, as the window once did after every update. At a `scale`
// above 1 the same rows are shown in blocks by the window at that scale, the fastest way the
// window has (the server makes the blocks; where it cannot, the window has no memory to write
// into and the case fails).
void FloorShownRows(benchmark::State& state, FloorRun run, int scale) {
  std::string error;
  std::unique_ptr<Display> display =
      HasDisplay() ? OpenDisplay(WIDTH, HEIGHT, 0, 0, scale, error) : nullptr;
  Pixel* memory = display ? display->ScreenMemory(WIDTH, HEIGHT) : nullptr;
  if (memory == nullptr) {
    state.SkipWithError(
        ("no X11 window with shared memory at scale " + std::to_string(scale) + ": " + error)
            .c_str());
    return;
  }
  display->SetTitle(BENCH_TITLE);
  Picture screen = Picture::Over(memory, WIDTH, HEIGHT);
  FillArea(screen, screen.Bounds(), PALETTE[1]);
  display->Show(screen, screen.Bounds());
  const Rect field{0, 0, WIDTH, GENERATIONS};
  std::size_t which = 0;
  for (auto _ : state) {
    which = 1 - which;
    const Pixel* source = FloorRows(which).data();
    if (run == FloorRun::FIELD_FIRST) {
      display->Settle(field);
      FillArea(screen, field, PALETTE[0]);
      display->Show(screen, field);
    }
    for (int g = 0; g < GENERATIONS; ++g) {
      const Rect row{0, g, LIVE_CELLS, 1};
      display->Settle(row);  // the server may still read the last run's rows
      Pixel* target = screen.Row(g);
      for (int x = 0; x < LIVE_CELLS; ++x) target[x] = *source++;
      display->Show(screen, row);
      if (run == FloorRun::WAITED_ROWS) display->Settle(screen.Bounds());
    }
  }
}

// The floor of the computation: the same rows computed and written with no display.
void FloorComputation(benchmark::State& state) {
  Rows rows(static_cast<std::size_t>(GENERATIONS) * LIVE_CELLS);
  for (auto _ : state) {
    ComputeRows(SEEDS[0], rows);
    benchmark::DoNotOptimize(rows.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(WholeRunHeadless)
    ->Name("whole_run_k8/headless")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeRunX11, unscaled, MIN_SCALE)
    ->Name("whole_run_k8/x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeRunX11, scaled, SCALED)
    ->Name("whole_run_k8/x11_scale2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, shown, FloorRun::ROWS, MIN_SCALE)
    ->Name("floor/shown_rows_x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, scaled, FloorRun::ROWS, SCALED)
    ->Name("floor/shown_rows_x11_scale2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, field, FloorRun::FIELD_FIRST, MIN_SCALE)
    ->Name("floor/field_and_rows_x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, field_scaled, FloorRun::FIELD_FIRST, SCALED)
    ->Name("floor/field_and_rows_x11_scale2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, waited, FloorRun::WAITED_ROWS, MIN_SCALE)
    ->Name("floor/shown_rows_waited_x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FloorComputation)
    ->Name("floor/computation")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
