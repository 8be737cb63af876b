// The real window on Wayland: an xdg-shell toplevel that the kit paints from its own picture
// through shared-memory buffers, and whose pointer releases, key presses and close requests
// become the kit's messages. The compositor's names stay inside wayland_display.cpp.
#pragma once

#include <memory>
#include <string>

#include "display.h"

// Opens a width x height window on the compositor named by WAYLAND_DISPLAY, each pixel `scale`
// buffer pixels a side (DESKTOP_SCALE: the compositor's scale for it; a compositor places
// its windows itself: x and y are not asked for). On failure returns null with the reason in
// `error`. From then on a lost compositor prints one line on standard error and ends the process
// at once with a failure status.
std::unique_ptr<Display> OpenWaylandDisplay(int width, int height, int x, int y, int scale,
                                            std::string& error);

// Blocks about `milliseconds`, reading what the compositor sends meanwhile: its pings answered
// at once, the clicks and keys kept for Poll.
void PauseOnWayland(unsigned long milliseconds);

// The Wayland window system in the table of a backend that chooses one when it starts.
struct WindowSystem;
extern const WindowSystem kaprenia_window_system_wayland;
