// One figure: a one-dimensional totalistic cellular automaton drawn generation by generation
// into the figure area, a row of pixels per generation, with a BACK poll after each. Relies on
// panels/ for the run panel and the formula strip; the poll is the program's (BackClicked).
#pragma once

#include "checked_vector.h"
#include "window.h"

// Clears the figure area, shows the run panel, draws a random first row of colorCount (2 to 8)
// colours and runs up to 500 generations, showing each row as it is done. With newFormula a new
// random rule table of 3 * colorCount - 2 entries is drawn; otherwise oldFormula, which must have
// that length and entries below colorCount, is used. Returns the table used, also after BACK.
// Takes one queued click from the window and tells whether it was BACK. The program that links
// the figure run defines it (app/buttons.cpp), so that the click regions stay in one place.
bool BackClicked(window& w);

checkedvector<int> MakeFigure(window& w, int colorCount, bool newFormula,
                              checkedvector<int> oldFormula);
