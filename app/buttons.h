// The one place where clicks are read: ButtonClicked takes one queued click from the window and
// names the control whose region holds it. The controls, their button codes (BTN_GO ...) and
// their keys stand in one table (panels/controls.h) that the panels paint from too; the event
// loop and the figure run (figure.h) each decide what a code means.
#pragma once

#include "controls.h"
#include "window.h"

// The point a key press of `code` stands for: the middle of its click region (EXIT's as wide as
// the window makes it). Clicks there name the control.
Click ControlPoint(const window& w, int code);
// Binds every control's keys (controls.h) to a left click at its ControlPoint, so that a key
// acts exactly as that click would at that moment, and tells the display what they stand for
// (the controls' names, key_names.h), in the table's order.
void BindKeys(window& w);

// Removes exactly one click from the queue, whatever it turns out to be; never waits. A region
// answers whether or not its control is on the screen.
int ButtonClicked(window& w);
