// A whole k=8 figure in the backend's real window against its floor, both timed in this one
// process, where no Google Benchmark is built for the target (the .exe, under Wine or on Windows,
// for scripts/bench.sh). The floor: the figure's 500 rows of 1001 pixels written into a picture
// and shown one by one through the display, each followed by one look at its messages (on Win32
// SetDIBitsToDevice, then PeekMessage). The run: MakeFigure as a GO makes it, on a buffered
// window. The rounds are timed by hand: each round a floor, then two runs, the second timed as
// the run (the first fits the window's fonts, once in a window's life, and is printed apart),
// each round in a window of its own that is made before and destroyed after the timing; the
// medians are printed, one "name value" a line. The same runs on the tests' headless window,
// which shows nothing (it keeps a copy of what it is asked to show), tell the program's own share
// of a run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "checked_vector.h"
#include "backend.h"
#include "display.h"
#include "figure.h"
#include "figure_floor.h"
#include "headless_display.h"
#include "window.h"

namespace {

using namespace figure_floor;
using Clock = std::chrono::steady_clock;

constexpr int ROUNDS = 15;  // the median of these
constexpr const char* FLOOR_TITLE = "kaprenia floor";
constexpr const char* RUN_TITLE = "kaprenia run";
constexpr int SETTLE_MESSAGES = 1000;  // taken after a window opens, before its timing
constexpr int FAILED_STATUS = 1;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::unique_ptr<Display> Open() {
  std::string error;
  std::unique_ptr<Display> display = OpenDisplay(WIDTH, HEIGHT, 0, 0, MIN_SCALE, error);
  if (!display) {
    std::fprintf(stderr, "figure_timing: no window: %s\n", error.c_str());
    std::exit(FAILED_STATUS);
  }
  for (int i = 0; i < SETTLE_MESSAGES; ++i) {
    if (display->Poll(true).kind == DisplayEvent::NOTHING) break;
  }
  return display;
}

double TimeFloor(std::size_t which) {
  std::unique_ptr<Display> display = Open();
  display->SetTitle(FLOOR_TITLE);
  Picture screen(WIDTH, HEIGHT, PALETTE[1]);
  display->Show(screen, screen.Bounds());
  const Pixel* source = FloorRows(which).data();
  const Clock::time_point start = Clock::now();
  for (int g = 0; g < GENERATIONS; ++g) {
    const Rect row{0, g, LIVE_CELLS, 1};
    display->Settle(row);
    Pixel* target = screen.Row(g);
    for (int x = 0; x < LIVE_CELLS; ++x) target[x] = *source++;
    display->Show(screen, row);
  }
  return Milliseconds(Clock::now() - start);
}

struct RunTimes {
  double first = 0.0;  // the window's first figure, which fits its fonts
  double later = 0.0;  // the next one, as every later figure of the program
};

// Two figures in one window, the second of the seed's rows: the Linux bench times figures after
// a first one in its window too, so a font fitted once in a window's life is not counted there.
RunTimes TimeRun(window& w, std::size_t which) {
  w.SetBuffering(true);
  w.UpdateBuffer();
  const checkedvector<int> noFormula;
  const auto timed = [&](unsigned seed) {
    SeedRandom(seed);
    const Clock::time_point start = Clock::now();
    MakeFigure(w, COLORS, true, noFormula);
    return Milliseconds(Clock::now() - start);
  };
  RunTimes times;
  times.first = timed(SEEDS[1 - which]);
  times.later = timed(SEEDS[which]);
  if (!SameRowsAsFloor(w.Canvas(), which)) {
    std::fprintf(stderr, "figure_timing: the run drew other rows than the floor\n");
    std::exit(FAILED_STATUS);
  }
  return times;
}

}  // namespace

int main() {
  static_assert(SEEDS.size() == 2, "a round's two figures take one seed each");
  std::vector<double> floors;
  std::vector<double> firstRuns;
  std::vector<double> runs;
  std::vector<double> headlessRuns;
  for (int round = 0; round < ROUNDS; ++round) {
    const std::size_t which = static_cast<std::size_t>(round) % SEEDS.size();
    floors.push_back(TimeFloor(which));
    {
      window w(Open(), WIDTH, HEIGHT);
      w.ChangeTitle(RUN_TITLE);
      const RunTimes times = TimeRun(w, which);
      firstRuns.push_back(times.first);
      runs.push_back(times.later);
    }
    window headless(std::make_unique<HeadlessDisplay>(WIDTH, HEIGHT), WIDTH, HEIGHT);
    headlessRuns.push_back(TimeRun(headless, which).later);
  }
  std::printf("floor_shown_rows_ms %.3f\n", Median(floors));
  std::printf("whole_run_k8_ms %.3f\n", Median(runs));
  std::printf("first_run_k8_ms %.3f\n", Median(firstRuns));
  std::printf("headless_run_k8_ms %.3f\n", Median(headlessRuns));
  return 0;
}
