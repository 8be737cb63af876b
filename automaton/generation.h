// The automaton itself, as plain functions on rows of cells: the random first row, a random
// formula and one generation step. It draws nothing and reads no clicks; the figure run that
// shows the rows is the program's (app/figure.cpp).
// A row holds 1003 cells, as many as the window is wide. Cells 1 to 1001 are live; cells 0 and
// 1002 are edges, never rewritten by a step.
#pragma once

#include "checked_vector.h"

inline constexpr int ROW_CELLS = 1003;           // cells in a row, the two edges included
inline constexpr int FIRST_LIVE = 1;             // live cells are 1 .. 1001
inline constexpr int LAST_LIVE = ROW_CELLS - 2;  // the last cell before the right edge
inline constexpr int INITIAL_CELL = 1;           // every cell of a new row; a second row's edges
inline constexpr int GENERATIONS = 500;          // rows of a whole figure

// 3 * colorCount - 2: one entry for each neighbourhood sum 0 .. 3k - 3.
int FormulaLength(int colorCount);
// A row of random cells 0 .. colorCount - 1, edges included, drawn left to right: 1003 draws.
checkedvector<int> FirstRow(int colorCount);
// A formula of random entries 0 .. colorCount - 1, drawn in order: 3k - 2 draws.
checkedvector<int> NewFormula(int colorCount);
// Writes next's live cells from current: cell x becomes formula[current[x-1] + current[x] +
// current[x+1]]. next's edges and every cell of current are left as they are.
void NextGeneration(const checkedvector<int>& current, const checkedvector<int>& formula,
                    checkedvector<int>& next);
