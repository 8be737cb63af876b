// A row holds 1003 cells, as many as the window is wide. Cells 1 to 1001 are live and plotted at
// x = cell - 1; cells 0 and 1002 are edges, never rewritten: rowA keeps the random edges of the
// first row and rowB the initial 1, so even generations (read from rowA) feed the random edges
// into the next one and odd generations feed 1. The hot loop reads each cell once.
#include "figure.h"

#include "palette.h"
#include "panels.h"
#include "random.h"

namespace {

constexpr int ROW_CELLS = 1003;           // cells in a row, the two edges included
constexpr int FIRST_LIVE = 1;             // live cells are 1 .. 1001
constexpr int LAST_LIVE = ROW_CELLS - 2;  // the last cell before the right edge
constexpr int INITIAL_CELL = 1;           // every cell before the first row; rowB's edges for good
constexpr int GENERATIONS = 500;          // rows of the figure area
constexpr int NEIGHBOURHOOD = 3;          // a cell and its two neighbours: sums 0 .. 3k - 3

}  // namespace

checkedvector<int> MakeFigure(window& w, int colorCount, bool newFormula,
                              checkedvector<int> oldFormula) {
  DrawFunc(w);
  DrawNumb(w, colorCount);

  bool readFromA = true;
  checkedvector<int> rowA(ROW_CELLS, INITIAL_CELL);
  checkedvector<int> rowB(ROW_CELLS, INITIAL_CELL);
  const int highestCell = colorCount - 1;
  for (int i = 0; i < ROW_CELLS; ++i) rowA[i] = RandInt(0, highestCell);

  const int formulaLength = NEIGHBOURHOOD * colorCount - 2;
  checkedvector<int> runFormula(formulaLength);
  if (newFormula) {
    for (int j = 0; j < formulaLength; ++j) runFormula[j] = RandInt(0, highestCell);
  } else {
    runFormula = oldFormula;
  }
  DrawFormula(w, runFormula);

  for (int g = 0; g < GENERATIONS; ++g) {
    const checkedvector<int>& current = readFromA ? rowA : rowB;
    checkedvector<int>& next = readFromA ? rowB : rowA;
    int left = current[FIRST_LIVE - 1];
    int middle = current[FIRST_LIVE];
    for (int x = FIRST_LIVE; x <= LAST_LIVE; ++x) {
      const int right = current[x + 1];
      next[x] = runFormula[left + middle + right];
      DrawAPixel(w, middle, x - 1, g);  // the current generation; `next` is another row
      left = middle;
      middle = right;
    }
    readFromA = !readFromA;
    w.UpdateBuffer();
    if (BackClicked(w)) break;  // any other click is dropped
  }
  return runFormula;
}
