// The kit's hot calls, as a figure run makes them: a pixel plotted with a fractional pen and
// brush, UpdateBuffer of one changed 1001-pixel row against the whole picture and against
// nothing changed, an empty poll for a click, and one whole generation (1001 pixels, one update,
// one poll; a run is 500 of them). Each on the headless display and on the backend's real window
// (OpenDisplay: the X11 window here, the cases named x11), skipped with an error when no display
// can be opened.
// Run in the tests' Xvfb (scripts/xvfb.sh): platform_bench --benchmark_repetitions=5
//        --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "backend.h"
#include "headless_display.h"
#include "program_view.h"
#include "window.h"

namespace {

using kaptest::FIGURE_ROWS;  // the generations of a run
using kaptest::HEIGHT;       // the program's window
using kaptest::WIDTH;
constexpr int RUN_COLUMNS = kaptest::PLOTTED_WIDTH;  // the pixels of one generation

enum Backend { HEADLESS, X11 };

// One window per backend for the whole program, buffered as the toy uses it; null (with the
// reason in `error`) when the real window cannot be opened.
window* WindowFor(Backend backend, std::string& error) {
  static std::unique_ptr<window> headless;
  static std::unique_ptr<window> x11;
  static std::string x11Error;
  if (backend == HEADLESS) {
    if (!headless) {
      headless =
          std::make_unique<window>(std::make_unique<HeadlessDisplay>(WIDTH, HEIGHT), WIDTH, HEIGHT);
      headless->SetBuffering(true);
    }
    return headless.get();
  }
  if (!x11 && x11Error.empty()) {
    std::unique_ptr<Display> display = OpenDisplay(WIDTH, HEIGHT, 0, 0, MIN_SCALE, x11Error);
    if (display) {
      x11 = std::make_unique<window>(std::move(display), WIDTH, HEIGHT);
      x11->ChangeTitle("kit benchmark");
      x11->SetBuffering(true);
      x11->UpdateBuffer();
    }
  }
  error = x11Error;
  return x11.get();
}

constexpr double FULL = 255.0;  // a byte's full intensity

// A colour of the program's palette as fractions, as a run passes it.
double CellRed(int cell) { return kaptest::PALETTE[static_cast<std::size_t>(cell)].ucRed / FULL; }
double CellGreen(int cell) { return kaptest::PALETTE[static_cast<std::size_t>(cell)].ucGreen / FULL; }
double CellBlue(int cell) { return kaptest::PALETTE[static_cast<std::size_t>(cell)].ucBlue / FULL; }

void PlotCell(window& w, int cell, int x, int y) {
  w.SetPen(CellRed(cell), CellGreen(cell), CellBlue(cell), 1);
  w.SetBrush(CellRed(cell), CellGreen(cell), CellBlue(cell));
  w.DrawPixel(x, y);
}

// The window of `backend` with its picture shown, or null after marking the benchmark skipped.
window* WindowOrSkip(benchmark::State& state, Backend backend) {
  std::string error;
  window* w = WindowFor(backend, error);
  if (w == nullptr) {
    state.SkipWithError(("no X11 window: " + error).c_str());
  } else {
    w->UpdateBuffer();
  }
  return w;
}

void PlotPixel(benchmark::State& state, Backend backend) {
  window* w = WindowOrSkip(state, backend);
  if (w == nullptr) return;
  int x = 0;
  int y = 0;
  for (auto _ : state) {
    PlotCell(*w, x & 7, x, y);
    if (++x == RUN_COLUMNS) {
      x = 0;
      y = (y + 1) % FIGURE_ROWS;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// The area a step changes before its update: a run's row, or the whole picture.
struct Change {
  int width;
  int height;
};
constexpr Change ONE_ROW{RUN_COLUMNS, 1};
constexpr Change WHOLE_PICTURE{WIDTH, HEIGHT};

// A filled rectangle changes exactly the area; its fill costs far less than showing it. The
// rectangle moves down a row each time and takes another colour.
void UpdateChanged(benchmark::State& state, Backend backend, Change change) {
  window* w = WindowOrSkip(state, backend);
  if (w == nullptr) return;
  int turn = 0;
  for (auto _ : state) {
    const int y = turn % (HEIGHT - change.height + 1);
    w->SetPen(CellRed(turn & 7), 0.5, 0.5, 1);
    w->SetBrush(0.5, CellGreen(turn & 7), 0.5);
    w->DrawRectangle(0, y, change.width, y + change.height, FILLED, 0, 0);
    w->UpdateBuffer();
    ++turn;
  }
}

void UpdateNothingChanged(benchmark::State& state, Backend backend) {
  window* w = WindowOrSkip(state, backend);
  if (w == nullptr) return;
  for (auto _ : state) w->UpdateBuffer();
}

void PollNoClick(benchmark::State& state, Backend backend) {
  window* w = WindowOrSkip(state, backend);
  if (w == nullptr) return;
  int x = 0;
  int y = 0;
  for (auto _ : state) benchmark::DoNotOptimize(w->GetMouseClick(x, y));
}

void Generation(benchmark::State& state, Backend backend) {
  window* w = WindowOrSkip(state, backend);
  if (w == nullptr) return;
  int y = 0;
  for (auto _ : state) {
    for (int x = 0; x < RUN_COLUMNS; ++x) PlotCell(*w, (x * 7 + y) & 7, x, y);
    w->UpdateBuffer();
    int clickX = 0;
    int clickY = 0;
    benchmark::DoNotOptimize(w->GetMouseClick(clickX, clickY));
    y = (y + 1) % FIGURE_ROWS;
  }
  state.SetItemsProcessed(state.iterations() * RUN_COLUMNS);
}

BENCHMARK_CAPTURE(PlotPixel, headless, HEADLESS);
BENCHMARK_CAPTURE(PlotPixel, x11, X11);
BENCHMARK_CAPTURE(UpdateChanged, one_row_headless, HEADLESS, ONE_ROW);
BENCHMARK_CAPTURE(UpdateChanged, one_row_x11, X11, ONE_ROW);
BENCHMARK_CAPTURE(UpdateChanged, whole_picture_headless, HEADLESS, WHOLE_PICTURE);
BENCHMARK_CAPTURE(UpdateChanged, whole_picture_x11, X11, WHOLE_PICTURE);
BENCHMARK_CAPTURE(UpdateNothingChanged, headless, HEADLESS);
BENCHMARK_CAPTURE(UpdateNothingChanged, x11, X11);
BENCHMARK_CAPTURE(PollNoClick, headless, HEADLESS);
BENCHMARK_CAPTURE(PollNoClick, x11, X11);
BENCHMARK_CAPTURE(Generation, headless, HEADLESS);
BENCHMARK_CAPTURE(Generation, x11, X11);

}  // namespace

BENCHMARK_MAIN();
