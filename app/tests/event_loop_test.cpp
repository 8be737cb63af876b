// The loop's behaviours through StartUp, ActOnButton and RunPass on the headless window: what
// each code does under its condition, what it leaves alone, and how the process ends. Figures
// are checked against the reference figures of the automaton's tests.
#include "event_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "buttons.h"
#include "panels.h"
#include "random.h"
#include "reference_figure.h"
#include "headless_window.h"

namespace {

using namespace kaptest;

constexpr Rect WHOLE{0, 0, WIDTH, HEIGHT};

class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { StartUp(t.w, colorCount); }

  void Act(int code) { ActOnButton(t.w, code, colorCount, formula, formulaColors); }

  // A pixel that any figure or count box drawn afterwards would paint over.
  void MarkFigureAndCountBox() {
    t.w.SetPen(ORANGE, 1);
    t.w.DrawPixel(5, 5);
    t.w.DrawPixel(COUNT_BOX.x + COUNT_BOX.w / 2, COUNT_BOX.y + COUNT_BOX.h / 2);
  }

  // The control panel after a figure: ReDraw button, count box and formula strip.
  ::testing::AssertionResult ControlPanelShowsFormula() {
    TestWindow expected;
    expected.w.SetBuffering(true);
    DrawMain(expected.w, false);
    DrawNumb(expected.w, colorCount);
    DrawFormula(expected.w, formula);
    return SameArea(t.Canvas(), expected.Canvas(), PANEL_AREA);
  }

  TestWindow t;
  int colorCount = 8;
  checkedvector<int> formula;
  int formulaColors = 1;
};

TEST(StartUpTest, TitlesBuffersSeedsDropsEarlierClicksAndDrawsTheControlPanel) {
  TestWindow t;
  t.display.QueueRelease(LEFT_CLICK, GO_CLICK.x, GO_CLICK.y);
  t.display.QueueRelease(LEFT_CLICK, EXIT_CLICK.x, EXIT_CLICK.y);
  t.w.UpdateBuffer();  // takes the first click into the window's own queue
  SeedRandom(12345);
  const std::time_t before = std::time(nullptr);
  StartUp(t.w, 8);
  const std::time_t after = std::time(nullptr);

  EXPECT_EQ(t.display.Title(), TITLE);
  EXPECT_NE(&t.w.Canvas(), &t.w.Screen()) << "buffering is on";
  const int draw = NextRandom();
  EXPECT_TRUE(draw == ReferenceGenerator(static_cast<unsigned>(before)).Next() ||
              draw == ReferenceGenerator(static_cast<unsigned>(after)).Next())
      << "seeded by time";
  EXPECT_EQ(ButtonClicked(t.w), BTN_NONE) << "a click from before start-up is left";
  EXPECT_EQ(ButtonClicked(t.w), BTN_NONE) << "a click from before start-up is left";

  TestWindow expected;
  expected.w.SetBuffering(true);
  DrawMain(expected.w, true);
  DrawNumb(expected.w, 8);
  EXPECT_TRUE(SameArea(t.Canvas(), expected.Canvas(), WHOLE));
}

// The start-up picture reaches the screen at the end of the first pass, and each pass takes
// one click.
TEST_F(EventLoopTest, EachPassActsOnOneClickAndShowsThePicture) {
  EXPECT_FALSE(SameArea(t.display.Shown(), t.Canvas(), PANEL_AREA)) << "shown before a pass";
  colorCount = 6;
  t.display.QueueRelease(LEFT_CLICK, UP_CLICK.x, UP_CLICK.y);
  t.display.QueueRelease(LEFT_CLICK, UP_CLICK.x, UP_CLICK.y);
  for (const int expected : {7, 8, 8}) {
    RunPass(t.w, colorCount, formula, formulaColors);
    EXPECT_EQ(colorCount, expected);
    EXPECT_TRUE(SameArea(t.display.Shown(), t.Canvas(), WHOLE)) << "count " << expected;
  }
}

TEST_F(EventLoopTest, RedrawBeforeAnyGoIsIgnored) {
  MarkFigureAndCountBox();
  const Picture before = t.Canvas();
  SeedRandom(7);
  Act(BTN_REDRAW);
  EXPECT_TRUE(SameArea(t.Canvas(), before, WHOLE));
  EXPECT_EQ(formula.length(), 0);
  EXPECT_EQ(formulaColors, 1);
  EXPECT_EQ(NextRandom(), ReferenceGenerator(7).Next()) << "no figure drew a number";
}

TEST_F(EventLoopTest, RedrawOnlyWhileTheCountIsTheFormulas) {
  colorCount = 5;
  SeedRandom(500);
  Act(BTN_GO);
  const ReferenceFigure first = ComputeReferenceFigure(500, 5, nullptr);
  ASSERT_EQ(ToVector(formula), first.formula);
  EXPECT_EQ(formulaColors, 5);
  EXPECT_TRUE(FigureIs(t.Canvas(), first));
  EXPECT_TRUE(ControlPanelShowsFormula());

  Act(BTN_UP);
  ASSERT_EQ(colorCount, 6);
  MarkFigureAndCountBox();
  const Picture before = t.Canvas();
  Act(BTN_REDRAW);
  EXPECT_TRUE(SameArea(t.Canvas(), before, WHOLE)) << "REDRAW at another count";

  Act(BTN_DOWN);
  ASSERT_EQ(colorCount, 5);
  SeedRandom(600);
  Act(BTN_REDRAW);
  EXPECT_TRUE(FigureIs(t.Canvas(), ComputeReferenceFigure(600, 5, &first.formula)));
  EXPECT_EQ(ToVector(formula), first.formula);
  EXPECT_EQ(formulaColors, 5);
  EXPECT_TRUE(ControlPanelShowsFormula());

  Act(BTN_UP);
  SeedRandom(700);
  Act(BTN_GO);
  EXPECT_EQ(ToVector(formula), ComputeReferenceFigure(700, 6, nullptr).formula);
  EXPECT_EQ(formula.length(), 16);
  EXPECT_EQ(formulaColors, 6);
}

TEST_F(EventLoopTest, CountStaysWithinTwoAndEight) {
  MarkFigureAndCountBox();
  Picture before = t.Canvas();
  Act(BTN_UP);
  EXPECT_EQ(colorCount, 8);
  EXPECT_TRUE(SameArea(t.Canvas(), before, WHOLE)) << "UP at 8 draws nothing";

  for (int i = 0; i < 6; ++i) Act(BTN_DOWN);
  EXPECT_EQ(colorCount, 2);
  TestWindow two;
  two.w.SetBuffering(true);
  DrawMain(two.w, true);
  DrawNumb(two.w, 2);
  EXPECT_TRUE(SameArea(t.Canvas(), two.Canvas(), COUNT_BOX)) << "the box shows 2";

  MarkFigureAndCountBox();
  before = t.Canvas();
  Act(BTN_DOWN);
  EXPECT_EQ(colorCount, 2);
  EXPECT_TRUE(SameArea(t.Canvas(), before, WHOLE)) << "DOWN at 2 draws nothing";

  for (int i = 0; i < 7; ++i) Act(BTN_UP);
  EXPECT_EQ(colorCount, 8);
}

TEST_F(EventLoopTest, BackAndNoButtonWhileIdleDoNothing) {
  MarkFigureAndCountBox();
  const Picture before = t.Canvas();
  SeedRandom(8);
  Act(BTN_BACK);
  Act(BTN_NONE);
  EXPECT_TRUE(SameArea(t.Canvas(), before, WHOLE));
  EXPECT_EQ(colorCount, 8);
  EXPECT_EQ(formula.length(), 0);
  EXPECT_EQ(formulaColors, 1);
  EXPECT_EQ(NextRandom(), ReferenceGenerator(8).Next());
}

TEST_F(EventLoopTest, FigureStoppedByBackIsStillAdopted) {
  colorCount = 4;
  const int start = t.display.Shows();
  t.display.OnShow([&](int shows) {
    // after generation 3
    if (shows == start + 4) t.display.QueueRelease(LEFT_CLICK, BACK_CLICK.x, BACK_CLICK.y);
  });
  SeedRandom(31);
  Act(BTN_GO);
  t.display.OnShow(nullptr);
  const ReferenceFigure stopped = ComputeReferenceFigure(31, 4, nullptr, 3);
  EXPECT_TRUE(FigureIs(t.Canvas(), stopped));
  ASSERT_EQ(ToVector(formula), stopped.formula);
  EXPECT_EQ(formulaColors, 4);
  EXPECT_TRUE(ControlPanelShowsFormula());

  SeedRandom(32);
  Act(BTN_REDRAW);
  EXPECT_TRUE(FigureIs(t.Canvas(), ComputeReferenceFigure(32, 4, &stopped.formula)));
  EXPECT_EQ(ToVector(formula), stopped.formula);
}

// A build without processes to fork (node runs the browser build's tests) has no death tests;
// the Linux builds run these.
#if GTEST_HAS_DEATH_TEST
window* exitingWindow = nullptr;

// Runs inside exit(): buffering must be off by then. _Exit changes the status to tell.
void RequireBufferingOff() {
  if (exitingWindow != nullptr && &exitingWindow->Canvas() != &exitingWindow->Screen()) {
    std::_Exit(3);
  }
}

// How EXIT is asked for: its click, or one of its keys.
struct ExitRequest {
  const char* name;
  void (*queue)(HeadlessDisplay& display);
};

void PrintTo(const ExitRequest& r, std::ostream* out) { *out << r.name; }

class EventLoopDeathTest : public ::testing::TestWithParam<ExitRequest> {};

// Status 2: an update was shown after the EXIT click; 3: buffering was left on or exit() not
// used; 4: the pass returned.
TEST_P(EventLoopDeathTest, ExitEndsWithStatusOneAndNoFurtherUpdate) {
  EXPECT_EXIT(
      {
        TestWindow t;
        int colorCount = 8;
        checkedvector<int> formula;
        int formulaColors = 1;
        StartUp(t.w, colorCount);  // leaves a picture that an update would show
        t.display.OnShow([](int) { std::_Exit(2); });
        exitingWindow = &t.w;
        std::atexit(RequireBufferingOff);
        GetParam().queue(t.display);
        RunPass(t.w, colorCount, formula, formulaColors);
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EventLoopDeathTest,
    ::testing::Values(
        ExitRequest{"click",
                    [](HeadlessDisplay& d) { d.QueueRelease(LEFT_CLICK, EXIT_CLICK.x, EXIT_CLICK.y); }},
        ExitRequest{"q", [](HeadlessDisplay& d) { d.QueueKey('q'); }},
        ExitRequest{"ctrl_q", [](HeadlessDisplay& d) { d.QueueKey('q', true); }}),
    CaseName());
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
