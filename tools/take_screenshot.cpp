// Takes the README's screenshot of the real program: starts it through the testing library,
// sets the colour count with the arrows, clicks GO until a figure shows some structure (not
// noise, not stripes; at most MAX_FIGURES tries), waits each time until the figure is finished
// and the control panel is back, captures the window as a PNG, then clicks EXIT and expects
// status 1. Needs an X server with XTest (scripts/screenshot.sh gives it its own Xvfb).
// Usage: kaprenia_screenshot PROGRAM OUT.png [COLORS]
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "png_file.h"
#include "program.h"
#include "program_view.h"
#include "screen.h"

namespace {

using namespace std::chrono_literals;
using namespace kaptest;

constexpr int START_COLORS = MAX_COLORS;  // the count shown at start-up

// What makes a figure worth showing, as agreement beyond chance between a pixel and its right
// neighbour, or the pixel one to MAX_DOWN_LAG rows down: (share alike - chance) / (1 - chance),
// where chance is the sum of the squared colour shares. Patches wider than a cell, not noise;
// no rows that repeat every few generations (frozen or blinking stripes); no colour filling
// most of the picture.
constexpr double LEAST_AGREEMENT_ACROSS = 0.3;
constexpr double MOST_AGREEMENT_DOWN = 0.5;
constexpr int MAX_DOWN_LAG = 4;  // rows: stripes that repeat every 1 to 4 generations
constexpr double MOST_CHANCE = 0.6;
constexpr int MAX_FIGURES = 12;  // GO clicks before the last figure is taken as it is

constexpr std::chrono::seconds FIGURE_TIMEOUT{120};  // for 500 generations, sanitizers included

constexpr int MIN_ARGS = 3;       // kaprenia_screenshot PROGRAM OUT.png
constexpr int MAX_ARGS = 4;       // ... COLORS
constexpr int FAILED_STATUS = 1;  // no screenshot, or a wrong exit status
constexpr int USAGE_STATUS = 2;   // wrong arguments

bool SameFigure(const Picture& a, const Picture& b) {
  if (a.Width() != b.Width() || a.Height() < FIGURE_ROWS || b.Height() < FIGURE_ROWS) return false;
  for (int y = 0; y < FIGURE_ROWS; ++y) {
    for (int x = 0; x < PLOTTED_WIDTH; ++x) {
      if (a.Get(x, y) != b.Get(x, y)) return false;
    }
  }
  return true;
}

bool Structured(const Picture& image) {
  std::map<std::uint32_t, long> pixelsOfColor;
  long alikeAcross = 0;
  std::array<long, MAX_DOWN_LAG + 1> alikeDown{};  // by lag; [0] unused
  long pixels = 0;
  for (int y = 0; y + MAX_DOWN_LAG < FIGURE_ROWS; ++y) {
    for (int x = 0; x + 1 < PLOTTED_WIDTH; ++x) {
      const Pixel p = image.Get(x, y);
      ++pixelsOfColor[p];
      alikeAcross += p == image.Get(x + 1, y);
      for (int lag = 1; lag <= MAX_DOWN_LAG; ++lag) alikeDown[lag] += p == image.Get(x, y + lag);
      ++pixels;
    }
  }
  double chance = 0.0;
  for (const auto& [colour, count] : pixelsOfColor) {
    const double share = static_cast<double>(count) / static_cast<double>(pixels);
    chance += share * share;
  }
  if (chance > MOST_CHANCE) return false;
  const auto agreement = [&](long alike) {
    return (static_cast<double>(alike) / static_cast<double>(pixels) - chance) / (1.0 - chance);
  };
  for (int lag = 1; lag <= MAX_DOWN_LAG; ++lag) {
    if (agreement(alikeDown[lag]) > MOST_AGREEMENT_DOWN) return false;
  }
  return agreement(alikeAcross) >= LEAST_AGREEMENT_ACROSS;
}

// Everything but starting and ending the program; a message on failure.
bool Shoot(Program& program, int colorCount, const std::string& pngPath, std::string& error) {
  // Clicks made before the first panel is shown are dropped at start-up on purpose.
  std::optional<Picture> shown = program.WaitForPicture(
      ControlPanelShown, SCREEN_TIMEOUT);
  if (!shown) {
    error = "the control panel never appeared";
    return false;
  }
  // One click per step; the program takes them one per pass, in order.
  for (int c = START_COLORS; c < colorCount; ++c) {
    program.Click(Button::LEFT, UP_CLICK.x, UP_CLICK.y);
  }
  for (int c = START_COLORS; c > colorCount; --c) {
    program.Click(Button::LEFT, DOWN_CLICK.x, DOWN_CLICK.y);
  }
  for (int figure = 1;; ++figure) {
    const Picture before = *shown;
    program.Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
    // A new figure differs from the one before; the panel alone is back as soon as GO is.
    shown = program.WaitForPicture(
        [&](const Picture& image) {
          return FigureDone(image) && !SameFigure(image, before);
        },
        FIGURE_TIMEOUT);
    if (!shown) {
      error = "the figure did not finish";
      return false;
    }
    if (Structured(*shown)) break;
    if (figure == MAX_FIGURES) {
      std::fprintf(stderr, "kaprenia_screenshot: no figure of %d looked structured; keeping the last\n",
                   MAX_FIGURES);
      break;
    }
  }
  if (!WritePng(*shown, pngPath, error)) return false;
  program.Click(Button::LEFT, EXIT_CLICK.x, EXIT_CLICK.y);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int colorCount = argc == MAX_ARGS ? std::atoi(argv[3]) : START_COLORS;
  if (argc < MIN_ARGS || argc > MAX_ARGS || colorCount < MIN_COLORS || colorCount > MAX_COLORS) {
    std::fputs("usage: kaprenia_screenshot PROGRAM OUT.png [COLORS (2 to 8)]\n", stderr);
    return USAGE_STATUS;
  }
  Launch launch;
  launch.target = NativeTarget(argv[1]);
  const std::unique_ptr<Program> program = StartProgram(launch);
  std::string error;
  if (!program->WaitForWindow(WINDOW_TIMEOUT, error)) {
    std::fprintf(stderr, "kaprenia_screenshot: %s\n", error.c_str());
    return FAILED_STATUS;
  }
  if (!Shoot(*program, colorCount, argv[2], error)) {
    std::fprintf(stderr, "kaprenia_screenshot: %s\n", error.c_str());
    return FAILED_STATUS;  // the program is killed with `program`
  }
  const int status = program->WaitForExit(END_TIMEOUT);
  if (status != EXIT_STATUS) {
    std::fprintf(stderr, "kaprenia_screenshot: the program ended with status %d after EXIT, not %d\n",
                 status, EXIT_STATUS);
    return FAILED_STATUS;
  }
  std::printf("kaprenia_screenshot: wrote %s\n", argv[2]);
  return 0;
}
