// A whole figure run (MakeFigure, 8 colours, 500 generations each shown) on the headless window
// and on the X11 window, against the floor it cannot beat: a bare loop that writes the same 500
// rows of 1001 pixels into the memory the X11 window is shown from and shows one row at a time,
// and the bare computation of those rows with no display. Iterations draw two figures in turn
// (the generator seeded anew each time), and the bench checks that the run's rows are
// the floor's rows.
// The X11 cases need DISPLAY; scripts/bench.sh runs this under Xvfb and prints the ratios.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "checked_vector.h"
#include "figure.h"
#include "headless_display.h"
#include "program_view.h"
#include "random.h"
#include "window.h"
#include "x11_display.h"
#include "x_harness.h"

namespace {

using kaptest::HasDisplay;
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
constexpr const char* BENCH_TITLE = "kaprenia bench";  // the kit's window here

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
void ComputeRows(unsigned seed, Rows& rows) {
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
const Rows& FloorRows(std::size_t which) {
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
bool SameRowsAsFloor(const Picture& picture, std::size_t which) {
  const Rows& rows = FloorRows(which);
  for (int g = 0; g < GENERATIONS; ++g) {
    if (std::memcmp(picture.Row(g), rows.data() + static_cast<std::size_t>(g) * LIVE_CELLS,
                    sizeof(Pixel) * LIVE_CELLS) != 0) {
      return false;
    }
  }
  return true;
}

// Whole runs as the program makes them on a GO: buffered window, new formula.
void RunFigures(benchmark::State& state, window& w) {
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

void WholeRunHeadless(benchmark::State& state) {
  window w(std::make_unique<HeadlessDisplay>(WIDTH, HEIGHT), WIDTH, HEIGHT);
  RunFigures(state, w);
}

void WholeRunX11(benchmark::State& state) {
  std::string error;
  std::unique_ptr<Display> display =
      HasDisplay() ? OpenX11Display(WIDTH, HEIGHT, 0, 0, error) : nullptr;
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
// trip a row), as the window once did after every update.
void FloorShownRows(benchmark::State& state, bool waited) {
  std::string error;
  std::unique_ptr<Display> display =
      HasDisplay() ? OpenX11Display(WIDTH, HEIGHT, 0, 0, error) : nullptr;
  Pixel* memory = display ? display->ScreenMemory(WIDTH, HEIGHT) : nullptr;
  if (memory == nullptr) {
    state.SkipWithError(("no X11 window with shared memory: " + error).c_str());
    return;
  }
  display->SetTitle(BENCH_TITLE);
  Picture screen = Picture::Over(memory, WIDTH, HEIGHT);
  FillArea(screen, screen.Bounds(), PALETTE[1]);
  display->Show(screen, screen.Bounds());
  std::size_t which = 0;
  for (auto _ : state) {
    which = 1 - which;
    const Pixel* source = FloorRows(which).data();
    for (int g = 0; g < GENERATIONS; ++g) {
      const Rect row{0, g, LIVE_CELLS, 1};
      display->Settle(row);  // the server may still read the last run's rows
      Pixel* target = screen.Row(g);
      for (int x = 0; x < LIVE_CELLS; ++x) target[x] = *source++;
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
BENCHMARK(WholeRunX11)->Name("whole_run_k8/x11")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, shown, false)
    ->Name("floor/shown_rows_x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FloorShownRows, waited, true)
    ->Name("floor/shown_rows_waited_x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FloorComputation)
    ->Name("floor/computation")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
