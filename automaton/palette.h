// The colours of the cell values 0 to 7. A figure of k colours uses the first k entries only:
// two colours give black and white.
#pragma once

#include <optional>

// Fractions 0.0 to 1.0 of full intensity, the form the kit's fractional SetPen and SetBrush take.
struct CellColor {
  double red;
  double green;
  double blue;
};

// The colour of `cell`, or none for a value outside 0 .. 7.
std::optional<CellColor> CellColorOf(int cell);
