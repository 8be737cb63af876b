// The button codes and the one place where clicks are read: ButtonClicked takes one queued click
// from the window and names the control whose rectangle holds it. The controls themselves are
// only pictures (panels/); the event loop and the figure run each decide what a code means.
#pragma once

#include "window.h"

inline constexpr int BTN_NONE = 0;  // no click, not a left click, or no region hit
inline constexpr int BTN_EXIT = 1;
inline constexpr int BTN_GO = 2;
inline constexpr int BTN_BACK = 3;  // only acted on while a figure is drawn
inline constexpr int BTN_UP = 4;
inline constexpr int BTN_DOWN = 5;
inline constexpr int BTN_REDRAW = 6;

// Removes exactly one click from the queue, whatever it turns out to be; never waits. A region
// answers whether or not its control is on the screen.
int ButtonClicked(window& w);
