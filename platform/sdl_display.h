// The display of a real desktop window, on SDL2 (X11 here). Only platform/ includes SDL.
#pragma once

#include <memory>
#include <string>

#include "display.h"

// Opens a window with a drawing area of width x height at screen position (x, y), not
// resizable. Returns null with the reason in `error` when no window can be opened.
std::unique_ptr<Display> OpenSdlDisplay(int width, int height, int x, int y, std::string& error);
