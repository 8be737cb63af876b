// The end-to-end tests' common words: how long they wait, what they look for on the screen, and
// how they tell what the program printed. From the tests' own view of the layout only; for the
// tools and benchmarks that work the real program too.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "picture.h"
#include "program.h"
#include "program_view.h"

namespace kaptest {

inline constexpr std::chrono::seconds WINDOW_TIMEOUT{30};  // for the window, Wine's start included
inline constexpr std::chrono::seconds SCREEN_TIMEOUT{60};  // for a picture, a whole figure included
inline constexpr std::chrono::seconds END_TIMEOUT{20};     // for the process to end

// The X server's screen, as Xvfb takes it ("2560x1600x24", testing/xvfb_screen).
struct XvfbScreen {
  const char* text;
  int width;
  int height;
};

// The number after `separators` 'x's in "WIDTHxHEIGHTxDEPTH".
constexpr int ScreenField(std::string_view text, int separators) {
  std::size_t at = 0;
  for (int i = 0; i < separators; ++i) at = text.find('x', at) + 1;
  int value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
  }
  return value;
}

inline constexpr XvfbScreen XVFB{KAPRENIA_XVFB_SCREEN, ScreenField(KAPRENIA_XVFB_SCREEN, 0),
                                 ScreenField(KAPRENIA_XVFB_SCREEN, 1)};

// The capture holds the whole drawing area.
inline bool IsWholeWindow(const Picture& image) {
  return image.Bounds() == Rect{0, 0, WIDTH, HEIGHT};
}

// `p` was captured and has colour `c`.
inline bool PixelIs(const Picture& image, Point p, const color& c) {
  return image.Contains(p.x, p.y) && image.Get(p.x, p.y) == MakePixel(c.ucRed, c.ucGreen, c.ucBlue);
}

// The whole window with the control panel: GO and EXIT painted, no BACK box.
inline bool ControlPanelShown(const Picture& image) {
  return IsWholeWindow(image) && PixelIs(image, GO_INSIDE, GREEN) &&
         PixelIs(image, InsideCorner(EXIT_BOX), BLACK) && PixelIs(image, BACK_INSIDE, GRAY);
}

// The control panel with the ReDraw button: drawn only once a figure has returned.
inline bool FigureDone(const Picture& image) {
  return ControlPanelShown(image) && PixelIs(image, REDRAW_INSIDE, GREEN);
}

// Both of the program's outputs, for a failure's message.
inline std::string Printed(Program& program) {
  return "standard output \"" + program.Stdout() + "\", standard error \"" + program.Stderr() +
         "\"";
}

}  // namespace kaptest
