// A whole figure run (MakeFigure, 8 colours, 500 generations each shown) on the headless window
// and on the backend's real window (OpenDisplay: the X11 window here), against the floor it cannot beat: a bare loop that writes the same 500
// rows of 1001 pixels into the memory the X11 window is shown from and shows one row at a time,
// and the bare computation of those rows with no display. Iterations draw two figures in turn
// (the generator seeded anew each time), and the bench checks that the run's rows are
// the floor's rows.
// The same run and floor at display scale 2 (each pixel a 2 x 2 block): the floor there writes the
// rows' blocks itself into a window of the device size.
// The cases of the real window (named x11) need DISPLAY; scripts/bench.sh runs this under Xvfb and prints the ratios.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The floor of a shown run: the rows written pixel by pixel straight into the memory that the
// X11 window is shown from, each shown as soon as it is written, with none of the kit's calls.
// `waited`: each row also waits for the server's answer before the next is written (a round
// trip a row), as the window once did after every update. At a `scale` above 1 the window is
// the device's size and each row is written as its blocks: every pixel `scale` times, then the
// row copied to the block's other device rows.
void FloorShownRows(benchmark::State& state, bool waited, int scale) {
  const int width = WIDTH * scale;
  const int height = HEIGHT * scale;
  std::string error;
  std::unique_ptr<Display> display =
      HasDisplay() ? OpenDisplay(width, height, 0, 0, MIN_SCALE, error) : nullptr;
  Pixel* memory = display ? display->ScreenMemory(width, height) : nullptr;
  if (memory == nullptr) {
    state.SkipWithError(("no X11 window with shared memory: " + error).c_str());
    return;
  }
  display->SetTitle(BENCH_TITLE);
  Picture screen = Picture::Over(memory, width, height);
  FillArea(screen, screen.Bounds(), PALETTE[1]);
  display->Show(screen, screen.Bounds());
  const std::size_t rowBytes = sizeof(Pixel) * LIVE_CELLS * static_cast<std::size_t>(scale);
  std::size_t which = 0;
  for (auto _ : state) {
    which = 1 - which;
    const Pixel* source = FloorRows(which).data();
    for (int g = 0; g < GENERATIONS; ++g) {
      const Rect row{0, g * scale, LIVE_CELLS * scale, scale};
      display->Settle(row);  // the server may still read the last run's rows
      Pixel* target = screen.Row(g * scale);
      if (scale == 1) {
        for (int x = 0; x < LIVE_CELLS; ++x) target[x] = *source++;
      } else {
        for (int x = 0; x < LIVE_CELLS; ++x, ++source) {
          for (int copy = 0; copy < scale; ++copy) *target++ = *source;
        }
        for (int copy = 1; copy < scale; ++copy) {
          std::memcpy(screen.Row(g * scale + copy), screen.Row(g * scale), rowBytes);
        }
      }
      display->Show(screen, row);
      if (waited) display->Settle(screen.Bounds());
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
BENCHMARK_CAPTURE(FloorShownRows, shown, false, MIN_SCALE)
    ->Name("floor/shown_rows_x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, scaled, false, SCALED)
    ->Name("floor/shown_rows_x11_scale2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, waited, true, MIN_SCALE)
    ->Name("floor/shown_rows_waited_x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FloorComputation)
    ->Name("floor/computation")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
