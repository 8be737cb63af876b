// The button codes and the one place where clicks are read: ButtonClicked takes one queued click
// from the window and names the control whose rectangle holds it. The controls themselves are
// only pictures (panels/); the event loop and the figure run (figure.h) each decide what a code
// means.
#pragma once

#include "window.h"

inline constexpr int BTN_NONE = 0;  // no click, not a left click, or no region hit
inline constexpr int BTN_EXIT = 1;
inline constexpr int BTN_GO = 2;
inline constexpr int BTN_BACK = 3;  // only acted on while a figure is drawn
inline constexpr int BTN_UP = 4;
inline constexpr int BTN_DOWN = 5;
inline constexpr int BTN_REDRAW = 6;

// The point a key press of `code` stands for: the middle of its click region (EXIT's as wide as
// the window makes it). Clicks there name the control.
Click ControlPoint(const window& w, int code);
// Binds the keys of every control (G or Return: GO, B or Escape: BACK, R: ReDraw, Up or +: up,
// Down or -: down, Q or Ctrl+Q: EXIT) to a left click at its ControlPoint, so that a key acts
// exactly as that click would at that moment.
void BindKeys(window& w);

// Removes exactly one click from the queue, whatever it turns out to be; never waits. A region
// answers whether or not its control is on the screen.
int ButtonClicked(window& w);
