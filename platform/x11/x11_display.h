// The real window: a plain X11 window that the kit paints from its own picture (through memory
// shared with the X server where it can) and whose button releases, exposures and close requests
// become the kit's messages. Xlib's names stay inside x11_display.cpp: its macros and its type
// Display clash with ours.
#pragma once

#include <memory>
#include <string>

#include "display.h"

// Opens a width x height window at screen (x, y) on the X display named by DISPLAY, each pixel
// `scale` pixels of the screen a side (DESKTOP_SCALE: the screen's Xft.dpi). On failure
// returns null with the reason in `error`. From then on a lost connection to the X server prints
// one line on standard error and ends the process at once with a failure status.
std::unique_ptr<Display> OpenX11Display(int width, int height, int x, int y, int scale,
                                        std::string& error);

// The X11 window system in the table of a backend that chooses one when it starts (backend.h).
struct WindowSystem;
extern const WindowSystem kaprenia_window_system_x11;
