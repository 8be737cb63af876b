// OpenDisplay of the backend that has X11 alone.
#include "backend.h"
#include "x11_display.h"

std::unique_ptr<Display> OpenDisplay(int width, int height, int x, int y, int scale,
                                     std::string& error) {
  return OpenX11Display(width, height, x, y, scale, error);
}
