// MakeFigure on the headless window against a reference figure computed separately (its own
// generator, rows and palette bytes): every pixel of the figure area, the number of updates,
// the formula returned and shown, BACK after a given generation, and clicks that must not act.
#include "figure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "panels.h"
#include "random.h"
#include "reference_figure.h"
#include "headless_window.h"

namespace {

using namespace kaptest;


class FigureTest : public ::testing::Test {
 protected:
  void SetUp() override { t.w.SetBuffering(true); }

  // Runs MakeFigure from `seed`; counts the updates it shows.
  checkedvector<int> Run(unsigned seed, int colors, bool newFormula,
                         const std::vector<int>& oldFormula) {
    SeedRandom(seed);
    const int before = t.display.Shows();
    checkedvector<int> result = MakeFigure(t.w, colors, newFormula, ToChecked(oldFormula));
    updates = t.display.Shows() - before;
    return result;
  }

  // The panel area shows the run panel with the count and this formula in the strip.
  ::testing::AssertionResult StripShows(int colors, checkedvector<int> formula) {
    TestWindow expected;
    expected.w.SetBuffering(true);
    DrawFunc(expected.w);
    DrawNumb(expected.w, colors);
    DrawFormula(expected.w, formula);
    return SameArea(t.display.Shown(), expected.Canvas(), PANEL_AREA);
  }

  TestWindow t;
  int updates = 0;
};

struct FigureCase {
  unsigned seed;
  int colors;
  bool newFormula;
  std::vector<int> oldFormula;  // read only when !newFormula
};

void PrintTo(const FigureCase& c, std::ostream* out) {
  *out << "seed " << c.seed << ", " << c.colors << " colours, "
       << (c.newFormula ? "new formula" : "old formula " + ::testing::PrintToString(c.oldFormula));
}

class WholeFigureTest : public FigureTest, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(WholeFigureTest, EveryPixelMatchesTheReference) {
  const FigureCase& c = GetParam();
  const ReferenceFigure expected =
      ComputeReferenceFigure(c.seed, c.colors, c.newFormula ? nullptr : &c.oldFormula);
  const checkedvector<int> result = Run(c.seed, c.colors, c.newFormula, c.oldFormula);

  EXPECT_TRUE(FigureIs(t.display.Shown(), expected));
  EXPECT_EQ(updates, 500);
  EXPECT_EQ(ToVector(result), expected.formula);
  if (!c.newFormula) {
    EXPECT_EQ(ToVector(result), c.oldFormula) << "a redraw keeps its formula";
  }
  EXPECT_TRUE(StripShows(c.colors, result));
  ReferenceGenerator after = expected.generator;
  EXPECT_EQ(NextRandom(), after.Next()) << "draws taken: 1003, and 3k - 2 more for a new formula";
}

INSTANTIATE_TEST_SUITE_P(
    Figures, WholeFigureTest,
    ::testing::Values(
        FigureCase{1, 2, true, {}}, FigureCase{20240611, 5, true, {}},
        FigureCase{0xFFFFFFFFu, 8, true, {}}, FigureCase{77, 3, false, {2, 0, 1, 1, 0, 2, 1}},
        FigureCase{3, 8, false, {7, 0, 3, 5, 1, 6, 2, 4, 4, 0, 7, 1, 3, 6, 5, 2, 0, 7, 1, 2, 6, 3}},
        // the same entry everywhere: from row 1 on every row is one colour
        FigureCase{9, 4, false, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}}));

// Rule 150 on two colours (the new cell is the parity of the sum), so the edge value alone
// decides columns 0 and 1000 of the next row. The seed makes both random edges 0, not 1.
TEST_F(FigureTest, EdgesAlternateBetweenTheFirstRowsAndOne) {
  const std::vector<int> parity = {0, 1, 0, 1};
  unsigned seed = 1;
  for (;; ++seed) {
    ReferenceGenerator g(seed);
    std::vector<int> first(1003);
    for (int& cell : first) cell = g.Between(0, 1);
    if (first.front() == 0 && first.back() == 0) break;
  }
  const ReferenceFigure expected = ComputeReferenceFigure(seed, 2, &parity);
  for (const Edges wrong : {Edges::ALWAYS_RANDOM, Edges::ALWAYS_ONE}) {
    const ReferenceFigure other = ComputeReferenceFigure(seed, 2, &parity, 499, wrong);
    for (const int x : {0, 1000}) {
      bool differs = false;
      for (int y = 1; y <= 3; ++y) differs |= other.PixelAt(x, y) != expected.PixelAt(x, y);
      ASSERT_TRUE(differs) << "column " << x << " would not show a wrong edge";
    }
  }
  Run(seed, 2, false, parity);
  EXPECT_TRUE(FigureIs(t.display.Shown(), expected));
}

struct BackCase {
  int queuedAfter;       // generation after which the clicks are queued; -1: before the run
  bool otherClickFirst;  // a GO click just before BACK
  int lastShown;         // the generation after which the run must stop
};

void PrintTo(const BackCase& c, std::ostream* out) {
  *out << (c.otherClickFirst ? "GO then BACK" : "BACK") << " queued "
       << (c.queuedAfter < 0 ? std::string("before the run")
                             : "after generation " + std::to_string(c.queuedAfter));
}

class BackTest : public FigureTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackTest, StopsAfterTheRowOfThePollThatReadsIt) {
  const BackCase& c = GetParam();
  auto queueClicks = [this, &c] {
    if (c.otherClickFirst) t.display.QueueRelease(LEFT_CLICK, GO_CLICK.x, GO_CLICK.y);
    t.display.QueueRelease(LEFT_CLICK, BACK_CLICK.x, BACK_CLICK.y);
  };
  if (c.queuedAfter < 0) queueClicks();
  const int start = t.display.Shows();
  t.display.OnShow([&](int shows) {
    if (shows == start + c.queuedAfter + 1) queueClicks();
  });
  const ReferenceFigure expected = ComputeReferenceFigure(4242, 6, nullptr, c.lastShown);
  const checkedvector<int> result = Run(4242, 6, true, {});

  EXPECT_EQ(updates, c.lastShown + 1);
  EXPECT_TRUE(FigureIs(t.display.Shown(), expected)) << "rows below the last stay white";
  EXPECT_EQ(ToVector(result), expected.formula);
  EXPECT_TRUE(StripShows(6, result));
}

INSTANTIATE_TEST_SUITE_P(Figures, BackTest,
                         ::testing::Values(BackCase{0, false, 0}, BackCase{1, false, 1},
                                           BackCase{37, false, 37}, BackCase{3, true, 4},
                                           BackCase{-1, false, 0}, BackCase{-1, true, 1}));

TEST_F(FigureTest, OtherClicksDuringARunChangeNothing) {
  const Click others[] = {
      {LEFT_CLICK, GO_CLICK.x, GO_CLICK.y},
      {LEFT_CLICK, EXIT_CLICK.x, EXIT_CLICK.y},
      {LEFT_CLICK, UP_CLICK.x, UP_CLICK.y},
      {LEFT_CLICK, DOWN_CLICK.x, DOWN_CLICK.y},
      {LEFT_CLICK, REDRAW_REGION.left + 90, REDRAW_CLICK.y},
      {RIGHT_CLICK, BACK_CLICK.x, BACK_CLICK.y},
      {LEFT_CLICK, 500, 250},  // the figure area
      {LEFT_CLICK, -5, -5},
      {NO_CLICK, BACK_CLICK.x, BACK_CLICK.y},
  };
  t.display.QueueRelease(LEFT_CLICK, GO_CLICK.x, GO_CLICK.y);  // still queued when the run begins
  const int start = t.display.Shows();
  t.display.OnShow([&](int shows) {
    const int generation = shows - start - 1;
    if (generation < static_cast<int>(std::size(others))) {
      const Click& r = others[generation];
      t.display.QueueRelease(r.type, r.x, r.y);
    }
  });
  const ReferenceFigure expected = ComputeReferenceFigure(99, 7, nullptr);
  const checkedvector<int> result = Run(99, 7, true, {});

  EXPECT_EQ(updates, 500);
  EXPECT_TRUE(FigureIs(t.display.Shown(), expected));
  EXPECT_EQ(ToVector(result), expected.formula);
  int x = 0;
  int y = 0;
  EXPECT_EQ(t.w.GetMouseClick(x, y), NO_CLICK) << "each poll took one click";
}

}  // namespace
