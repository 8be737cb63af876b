// One figure as the program shows it: the automaton's rows (automaton/) drawn generation by
// generation into the figure area, a row of pixels per generation, with a BACK poll after each.
// The run panel and the formula strip are panels/'s; the poll is ButtonClicked's.
#pragma once

#include "checked_vector.h"
#include "window.h"

// The program's window, which the figure fills across.
inline constexpr int WINDOW_WIDTH = 1003;  // one pixel per cell of a row
inline constexpr int WINDOW_HEIGHT = 700;  // 500 generations above, the panel area below

// Clears the figure area, shows the run panel, draws a random first row of colorCount (2 to 8)
// colours and runs up to 500 generations, showing each row as it is done. With newFormula a new
// random rule table of 3 * colorCount - 2 entries is drawn; otherwise oldFormula, which must have
// that length and entries below colorCount, is used. Returns the table used, also after BACK.
checkedvector<int> MakeFigure(window& w, int colorCount, bool newFormula,
                              checkedvector<int> oldFormula);

// Sets pen and brush to the colour of `cell` (0 to 7), then plots (x, y) in the pen colour.
// Any other value keeps the pen left from before, and the pixel takes that colour.
void DrawAPixel(window& w, int cell, int x, int y);
