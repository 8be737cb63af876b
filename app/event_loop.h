// Start-up and the polling loop of the program, one pass at a time: a pause, at most one button
// code from ButtonClicked, the action for it, and an UpdateBuffer that shows the picture. The
// state (colour count, formula, the count the formula was made for) belongs to main and is
// passed in by reference, so that a test can drive passes on a headless window.
#pragma once

#include "checked_vector.h"
#include "window.h"

inline constexpr int PASS_RATE = 20;  // passes per second while idle

// Titles the window, turns buffering on, binds the controls' keys, seeds the generator with the time, drops clicks made
// so far and draws the control panel (no ReDraw button yet) with the count box.
void StartUp(window& w, int colorCount);

// The action for one button code. GO draws a figure with a new formula and adopts it, also when
// BACK stopped it; REDRAW draws again with `formula`, only while colorCount == formulaColors;
// UP and DOWN keep colorCount within 2..8; EXIT ends the process with status 1. Other codes, and
// those whose condition fails, do nothing.
void ActOnButton(window& w, int code, int& colorCount, checkedvector<int>& formula,
                 int& formulaColors);

// One pass of the loop: Pause(1000 / PASS_RATE), ButtonClicked, ActOnButton, UpdateBuffer.
void RunPass(window& w, int& colorCount, checkedvector<int>& formula, int& formulaColors);
