// The colours of the cell values 0 to 7, and DrawAPixel, which plots one cell in its colour.
// A figure of k colours uses the first k entries only: two colours give black and white.
#pragma once

#include "window.h"

// Sets pen and brush to the colour of `cell` (0 to 7), then plots (x, y) in the pen colour.
// Any other value keeps the pen left from before, and the pixel takes that colour.
void DrawAPixel(window& w, int cell, int x, int y);
