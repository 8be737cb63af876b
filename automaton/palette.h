// The colours of the cell values 0 to 7. A figure of k colours uses the first k entries only:
// two colours give black and white.
#pragma once

// Fractions 0.0 to 1.0 of full intensity, the form the kit's fractional SetPen and SetBrush take.
struct CellColor {
  double red;
  double green;
  double blue;
};

// The colour of `cell`, or null for a value outside 0 .. 7. A pointer into a fixed table rather
// than an optional copy: a figure asks for every cell, and its loop then loads the fractions
// straight from the table.
const CellColor* CellColorOf(int cell);
