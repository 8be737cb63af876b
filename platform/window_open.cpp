// The window on the platform's own display, apart from the rest of the kit so that programs that
// only make windows on a display of their own (the tests) link no window system.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend.h"
#include "display.h"
#include "font.h"
#include "window.h"

namespace {

constexpr int NO_WINDOW_STATUS = 1;  // as the program's own end: a script sees one failure status

}  // namespace

window::window(int width, int height, int x, int y, int scale)
    : fonts_(OpenTextEngine()), width_(width), height_(height) {
  std::string error;
  display_ = OpenDisplay(width, height, x, y, scale, error);
  if (!display_) {
    std::fprintf(stderr, "%scannot open a %d x %d window: %s\n", errorPrefix.c_str(), width, height,
                 error.c_str());
    std::exit(NO_WINDOW_STATUS);
  }
  // The window is on its way to the screen: the text engine sets itself up meanwhile.
  fonts_->Prepare();
  OpenScreen();
}
