// The pictures of the panel area: the control panel shown between figures, the run panel shown
// while a figure is drawn, the count box and the formula strip. They only draw, into whatever
// the window draws to (its off-screen picture once buffering is on); showing it is the caller's
// job. The controls among the boxes are painted from their table (controls.h), the one that
// app/buttons.cpp reads clicks against.
#pragma once

#include "checked_vector.h"
#include "window.h"

// The whole panel area, then GO, EXIT, "COLORS:" and the two arrows; the "ReDraw With Same
// Formula" button as well unless firstTime. Covers the count box and the formula strip.
void DrawMain(window& w, bool firstTime);
// The count box showing n.
void DrawNumb(window& w, int n);
// Clears the figure area to white and paints the run panel: BACK and "COLORS:".
void DrawFunc(window& w);
// "Formula:" and one digit per entry of the rule table (the table is not changed).
void DrawFormula(window& w, checkedvector<int>& formula);
