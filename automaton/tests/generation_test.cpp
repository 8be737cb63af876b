// The first row, a new formula and one step against the reference: its own generator, and its
// generations computed as whole rows with their edges set apart.
#include "generation.h"

#include <gtest/gtest.h>

#include <vector>

#include "random.h"
#include "reference_figure.h"

namespace {

TEST(GenerationTest, FormulaLengthIsOneEntryPerNeighbourhoodSum) {
  const int lengths[] = {4, 7, 10, 13, 16, 19, 22};  // k = 2 .. 8
  for (int k = 2; k <= 8; ++k) EXPECT_EQ(FormulaLength(k), lengths[k - 2]) << k << " colours";
}

TEST(GenerationTest, FirstRowAndFormulaAreTheNextDrawsInOrder) {
  for (const int k : {2, 5, 8}) {
    SeedRandom(4242);
    ReferenceGenerator reference(4242);
    const checkedvector<int> row = FirstRow(k);
    ASSERT_EQ(row.length(), 1003);
    for (int i = 0; i < row.length(); ++i) {
      ASSERT_EQ(row[i], reference.Between(0, k - 1)) << "cell " << i << ", " << k << " colours";
    }
    const checkedvector<int> formula = NewFormula(k);
    ASSERT_EQ(formula.length(), 3 * k - 2);
    for (int j = 0; j < formula.length(); ++j) {
      EXPECT_EQ(formula[j], reference.Between(0, k - 1))
          << "entry " << j << ", " << k << " colours";
    }
    EXPECT_EQ(NextRandom(), reference.Next()) << "no draw more";
  }
}

// Every step of a whole reference figure, with the edges the next row keeps: the row the step
// writes into starts as the reference's next row with its live cells spoilt, so only the live
// cells can come right, and only by the step.
TEST(GenerationTest, EachStepGivesTheReferencesNextRowAndLeavesTheRest) {
  for (const int k : {2, 3, 8}) {
    const ReferenceFigure figure = ComputeReferenceFigure(99u + k, k, nullptr);
    const checkedvector<int> formula = ToChecked(figure.formula);
    for (std::size_t g = 0; g + 1 < figure.generations.size(); ++g) {
      const std::vector<int>& before = figure.generations[g];
      const std::vector<int>& after = figure.generations[g + 1];
      const checkedvector<int> current = ToChecked(before);
      checkedvector<int> next = ToChecked(after);
      for (int x = 1; x <= 1001; ++x) next[x] = (after[static_cast<std::size_t>(x)] + 1) % k;
      NextGeneration(current, formula, next);
      ASSERT_EQ(ToVector(next), after) << "generation " << g + 1 << ", " << k << " colours";
      ASSERT_EQ(ToVector(current), before) << "the step wrote into generation " << g;
    }
  }
}

}  // namespace
