// The buffer scale of the Wayland window: the one --scale asked for, else the compositor's for
// the surface, in whole steps (scale.h).
#pragma once

#include <span>

// The scale to draw at when `asked` is the scale OpenDisplay was given (DESKTOP_SCALE: the
// desktop's), `preferred` the surface's preferred_buffer_scale (0 while the compositor sent
// none) and `entered` the wl_output.scale of each output the surface is on: the one asked for,
// else the preferred one, else the largest of those outputs' (the window stays sharp on each),
// else 1; always from MIN_SCALE to MAX_SCALE.
int BufferScaleOf(int asked, int preferred, std::span<const int> entered);
