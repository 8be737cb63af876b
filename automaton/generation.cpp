// Each step reads a cell once: the neighbourhood slides along as a window of three values.
#include "generation.h"

#include <span>

#include "random.h"

namespace {

constexpr int NEIGHBOURHOOD = 3;  // a cell and its two neighbours: sums 0 .. 3k - 3

}  // namespace

// The highest sum, 3 * (k - 1), and one entry more for the sum 0.
int FormulaLength(int colorCount) { return NEIGHBOURHOOD * (colorCount - 1) + 1; }

checkedvector<int> FirstRow(int colorCount) {
  checkedvector<int> row(ROW_CELLS, INITIAL_CELL);
  for (int i = 0; i < ROW_CELLS; ++i) row[i] = RandInt(0, colorCount - 1);
  return row;
}

checkedvector<int> NewFormula(int colorCount) {
  checkedvector<int> formula(FormulaLength(colorCount));
  for (int j = 0; j < formula.length(); ++j) formula[j] = RandInt(0, colorCount - 1);
  return formula;
}

void NextGeneration(const checkedvector<int>& current, const checkedvector<int>& formula,
                    checkedvector<int>& next) {
  // The rows' ranges are tested once here; the formula's index, a sum of cells, at every step.
  const std::span<const int> cells = current.Span(FIRST_LIVE - 1, LAST_LIVE + 1);
  const std::span<int> written = next.Span(FIRST_LIVE, LAST_LIVE);
  int left = cells[0];
  int middle = cells[1];
  for (std::size_t i = 0; i < written.size(); ++i) {
    const int right = cells[i + 2];
    written[i] = formula[left + middle + right];
    left = middle;
    middle = right;
  }
}
