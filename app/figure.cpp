// Two row buffers take turns: rowA keeps the random edges of the first row and rowB the initial
// 1, so even generations (read from rowA) feed the random edges into the next one and odd
// generations feed 1. A row's live cell x is plotted at x - FIRST_LIVE.
#include "figure.h"

#include <span>

#include "buttons.h"
#include "generation.h"
#include "palette.h"
#include "panels.h"

namespace {

constexpr int PEN_WIDTH = 1;  // one-pixel cells

// One generation's live cells as row y. A function of its own, so that the column stays in a
// register: inside MakeFigure, the generation's own values leave it none across the kit's calls.
[[gnu::noinline]] void DrawGeneration(window& w, std::span<const int> live, int y) {
  for (std::size_t x = 0; x < live.size(); ++x) DrawAPixel(w, live[x], static_cast<int>(x), y);
}

}  // namespace

checkedvector<int> MakeFigure(window& w, int colorCount, bool newFormula,
                              checkedvector<int> oldFormula) {
  DrawFunc(w);
  DrawNumb(w, colorCount);

  bool readFromA = true;
  checkedvector<int> rowA = FirstRow(colorCount);
  checkedvector<int> rowB(ROW_CELLS, INITIAL_CELL);
  checkedvector<int> runFormula = newFormula ? NewFormula(colorCount) : oldFormula;
  DrawFormula(w, runFormula);

  for (int g = 0; g < GENERATIONS; ++g) {
    const checkedvector<int>& current = readFromA ? rowA : rowB;
    checkedvector<int>& next = readFromA ? rowB : rowA;
    NextGeneration(current, runFormula, next);
    DrawGeneration(w, current.Span(FIRST_LIVE, LAST_LIVE), g);
    readFromA = !readFromA;
    w.UpdateBuffer();
    if (ButtonClicked(w) == BTN_BACK) break;  // any other click is dropped
  }
  return runFormula;
}

void DrawAPixel(window& w, int cell, int x, int y) {
  if (const CellColor* c = CellColorOf(cell)) {
    w.SetPen(c->red, c->green, c->blue, PEN_WIDTH);
    w.SetBrush(c->red, c->green, c->blue);
  }
  w.DrawPixel(x, y);
}
