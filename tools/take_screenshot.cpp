// Takes the README's screenshot of the real program: starts it, sets the colour count with the
// arrows, clicks GO until a figure shows some structure (not noise, not stripes; at most
// MAX_FIGURES tries), waits each time until the figure is finished and the control panel is
// back, captures the window as a PNG, then clicks EXIT and expects status 1. Needs an X server
// with XTest (scripts/screenshot.sh gives it its own Xvfb).
// Usage: kaprenia_screenshot PROGRAM OUT.png [COLORS]
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "x_harness.h"

namespace {

using namespace std::chrono_literals;
using xharness::Rgb;
using xharness::RgbImage;
using xharness::WindowId;
using xharness::XSession;

constexpr const char* TITLE = "Kaprenia :::: by :::: Orvelt";  // how the window is found
constexpr int START_COLORS = 8;                                 // the count shown at start-up
constexpr int MIN_COLORS = 2;                                   // the arrows stop at 2 and 8
constexpr int MAX_COLORS = 8;
// Middles of the boxes clicked.
constexpr int GO_X = 35;
constexpr int GO_Y = 525;
constexpr int UP_X = 280;
constexpr int UP_Y = 515;
constexpr int DOWN_X = 280;
constexpr int DOWN_Y = 535;
constexpr int EXIT_X = 946;
constexpr int EXIT_Y = 525;
// Two points just inside the outline of the GO box and of the ReDraw box. Both are green only
// when the control panel is drawn after a figure: the run panel has no GO box, and the panel
// of start-up no ReDraw box.
constexpr int GO_INSIDE_X = 11;
constexpr int GO_INSIDE_Y = 511;
constexpr int REDRAW_INSIDE_X = 11;
constexpr int REDRAW_INSIDE_Y = 601;
constexpr Rgb BOX_GREEN{0, 255, 0};  // the inside of both boxes

constexpr int FIGURE_WIDTH = 1001;  // the columns a figure plots
constexpr int FIGURE_HEIGHT = 500;  // and its rows, one per generation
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

constexpr std::chrono::seconds WINDOW_TIMEOUT{10};   // for the window to appear
constexpr std::chrono::seconds PANEL_TIMEOUT{10};    // for the first control panel
constexpr std::chrono::seconds FIGURE_TIMEOUT{120};  // for 500 generations, sanitizers included
constexpr std::chrono::seconds EXIT_TIMEOUT{10};     // for the program to end after EXIT
constexpr auto LOOK_AGAIN_AFTER = 100ms;             // between two looks at the pixels
constexpr int EXIT_STATUS = 1;                       // the program's own way out

constexpr int MIN_ARGS = 3;       // kaprenia_screenshot PROGRAM OUT.png
constexpr int MAX_ARGS = 4;       // ... COLORS
constexpr int FAILED_STATUS = 1;  // no screenshot, or a wrong exit status
constexpr int USAGE_STATUS = 2;   // wrong arguments

bool IsGreen(const RgbImage& image, int x, int y) {
  return image.width > x && image.height > y && image.At(x, y) == BOX_GREEN;
}

bool PanelAfterFigure(const RgbImage& image) {
  return IsGreen(image, GO_INSIDE_X, GO_INSIDE_Y) &&
         IsGreen(image, REDRAW_INSIDE_X, REDRAW_INSIDE_Y);
}

bool SameFigure(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height < FIGURE_HEIGHT || b.height < FIGURE_HEIGHT) return false;
  for (int y = 0; y < FIGURE_HEIGHT; ++y) {
    for (int x = 0; x < FIGURE_WIDTH; ++x) {
      if (!(a.At(x, y) == b.At(x, y))) return false;
    }
  }
  return true;
}

bool Structured(const RgbImage& image) {
  std::map<std::uint32_t, long> pixelsOfColor;
  long alikeAcross = 0;
  std::array<long, MAX_DOWN_LAG + 1> alikeDown{};  // by lag; [0] unused
  long pixels = 0;
  for (int y = 0; y + MAX_DOWN_LAG < FIGURE_HEIGHT; ++y) {
    for (int x = 0; x + 1 < FIGURE_WIDTH; ++x) {
      const Rgb p = image.At(x, y);
      ++pixelsOfColor[(std::uint32_t{p.red} << 16) | (std::uint32_t{p.green} << 8) | p.blue];
      alikeAcross += p == image.At(x + 1, y);
      for (int lag = 1; lag <= MAX_DOWN_LAG; ++lag) alikeDown[lag] += p == image.At(x, y + lag);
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

// Captures the window until `ready` holds for the picture or `timeout` has passed.
template <typename Condition>
bool WaitFor(const XSession& x, WindowId window, std::chrono::seconds timeout, Condition ready,
             RgbImage& image) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    image = x.Capture(window);
    if (ready(image)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
  }
}

// Everything but starting and reaping the program; a message on failure.
bool Shoot(const XSession& x, WindowId window, int colorCount, const std::string& pngPath,
           std::string& error) {
  RgbImage shown;
  // Clicks made before the first panel is shown are dropped at start-up on purpose.
  if (!WaitFor(x, window, PANEL_TIMEOUT,
               [](const RgbImage& image) { return IsGreen(image, GO_INSIDE_X, GO_INSIDE_Y); },
               shown)) {
    error = "the control panel never appeared";
    return false;
  }
  // One click per step; the program takes them one per pass, in order.
  for (int c = START_COLORS; c < colorCount; ++c) x.Click(window, xharness::Button::LEFT, UP_X, UP_Y);
  for (int c = START_COLORS; c > colorCount; --c) {
    x.Click(window, xharness::Button::LEFT, DOWN_X, DOWN_Y);
  }
  for (int figure = 1;; ++figure) {
    const RgbImage before = shown;
    x.Click(window, xharness::Button::LEFT, GO_X, GO_Y);
    // A new figure differs from the one before; the panel alone is back as soon as GO is.
    if (!WaitFor(x, window, FIGURE_TIMEOUT,
                 [&](const RgbImage& image) {
                   return PanelAfterFigure(image) && !SameFigure(image, before);
                 },
                 shown)) {
      error = "the figure did not finish";
      return false;
    }
    if (Structured(shown)) break;
    if (figure == MAX_FIGURES) {
      std::fprintf(stderr, "kaprenia_screenshot: no figure of %d looked structured; keeping the last\n",
                   MAX_FIGURES);
      break;
    }
  }
  if (!xharness::WritePng(shown, pngPath, error)) return false;
  x.Click(window, xharness::Button::LEFT, EXIT_X, EXIT_Y);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int colorCount = argc == MAX_ARGS ? std::atoi(argv[3]) : START_COLORS;
  if (argc < MIN_ARGS || argc > MAX_ARGS || colorCount < MIN_COLORS || colorCount > MAX_COLORS) {
    std::fputs("usage: kaprenia_screenshot PROGRAM OUT.png [COLORS (2 to 8)]\n", stderr);
    return USAGE_STATUS;
  }
  const XSession x;
  if (!x.Ok()) {
    std::fprintf(stderr, "kaprenia_screenshot: %s\n", x.Error().c_str());
    return FAILED_STATUS;
  }
  const int pid = xharness::StartChild({argv[1]});
  if (pid < 0) {
    std::fprintf(stderr, "kaprenia_screenshot: cannot start %s\n", argv[1]);
    return FAILED_STATUS;
  }
  const WindowId window = x.FindWindow(TITLE, WINDOW_TIMEOUT);
  std::string error = "no window titled \"" + std::string(TITLE) + "\" appeared";
  const bool shot = window != 0 && Shoot(x, window, colorCount, argv[2], error);
  // After a failure the program is still running: the short wait kills it.
  const int status = xharness::WaitForChild(pid, shot ? EXIT_TIMEOUT : 0s);
  if (!shot) {
    std::fprintf(stderr, "kaprenia_screenshot: %s\n", error.c_str());
    return FAILED_STATUS;
  }
  if (status != EXIT_STATUS) {
    std::fprintf(stderr, "kaprenia_screenshot: the program ended with status %d after EXIT, not %d\n",
                 status, EXIT_STATUS);
    return FAILED_STATUS;
  }
  std::printf("kaprenia_screenshot: wrote %s\n", argv[2]);
  return 0;
}
