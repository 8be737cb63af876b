// The null backend's window: the headless display, so that a program built with this backend
// runs through every call of the kit and shows nothing.
#include "backend.h"
#include "headless_display.h"

std::unique_ptr<Display> OpenDisplay(int width, int height, int /*x*/, int /*y*/, int /*scale*/,
                                     std::string& /*error*/) {
  return std::make_unique<HeadlessDisplay>(width, height);
}
