// A flood of 10,000 random clicks through the program's loop on the headless window: left and
// right, on the controls, anywhere on the window and far off it, queued between figures and
// while a figure is drawn; never on EXIT. A model of the program written here, with its own
// regions and no code of the program's, takes the same clicks once each and in order: one per
// pass between figures, one per generation during a figure, and a figure ends at BACK. After
// every pass the program's state and the pictures it showed must be the model's; at the end the
// generator has made exactly the model's draws, and a new figure is exact to the reference.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "buttons.h"
#include "event_loop.h"
#include "random.h"
#include "reference_figure.h"
#include "headless_window.h"

namespace {

using namespace kaptest;

constexpr int CLICKS = 10000;           // clicks made in all
constexpr unsigned FLOOD_SEED = 90210;  // of the clicks: the same flood every time
constexpr unsigned RUNS_SEED = 4711;    // of the program's generator during the flood
constexpr unsigned LAST_SEED = 271828;  // of the figure drawn after it
constexpr int GENERATIONS = 500;        // rows of a whole figure
constexpr int ROW_DRAWS = 1003;         // draws for a first row
constexpr int START_COLORS = MAX_COLORS;
constexpr int NO_FORMULA_COLORS = 1;  // formulaColors before the first GO

// Where the user is told the controls are (EXIT aside: the flood never clicks there).
struct AimedControl {
  int code;
  Region region;
};
constexpr AimedControl AIMED_CONTROLS[] = {
    {BTN_GO, GO_REGION},     {BTN_BACK, BACK_REGION},     {BTN_UP, UP_REGION},
    {BTN_DOWN, DOWN_REGION}, {BTN_REDRAW, REDRAW_REGION},
};

// How the clicks are drawn.
constexpr double AIMED_SHARE = 0.6;     // at a control; the rest anywhere
constexpr double EXTREME_SHARE = 0.03;  // at the ends of the int range and the window's edges
constexpr double LEFT_SHARE = 0.7;      // the rest with the right button
constexpr int ANYWHERE_LEFT = -300;     // "anywhere": well beyond every edge of the window
constexpr int ANYWHERE_RIGHT = 1400;
constexpr int ANYWHERE_TOP = -300;
constexpr int ANYWHERE_BOTTOM = 1100;
constexpr int EXTREMES[] = {INT_MIN, -1, 0, 499, 500, 699, 700, 1002, 1003, INT_MAX};
constexpr int MAX_IDLE_BATCH = 40;     // clicks queued at once between figures
constexpr int MAX_RUN_BATCHES = 3;     // batches queued while one figure is drawn
constexpr int MAX_RUN_BATCH = 20;      // clicks in one of them
constexpr int LATEST_RUN_BATCH = 520;  // generation after which a batch comes (some too late)

// Batches of clicks made while a figure is drawn, by the generation after whose row they come.
using RunBatches = std::map<int, std::vector<Click>>;

int CodeOf(const Click& c) {
  if (c.type != LEFT_CLICK) return BTN_NONE;
  for (const AimedControl& control : AIMED_CONTROLS) {
    if (control.region.Holds(c.x, c.y)) return control.code;
  }
  return BTN_NONE;
}

// The program as the clicks should drive it.
struct Model {
  int colorCount = START_COLORS;
  int formulaColors = NO_FORMULA_COLORS;
  std::vector<int> formula;
  ReferenceGenerator generator{RUNS_SEED};
  std::deque<Click> queued;  // made and not yet taken
  int figures = 0;
  int takenDuringFigures = 0;

  int Take() {
    if (queued.empty()) return BTN_NONE;
    const int code = CodeOf(queued.front());
    queued.pop_front();
    return code;
  }

  bool NextStartsAFigure() const {
    if (queued.empty()) return false;
    const int code = CodeOf(queued.front());
    return code == BTN_GO || (code == BTN_REDRAW && colorCount == formulaColors);
  }

  // A figure: its draws, one click per generation until BACK, the batches made on the way.
  // Returns the generations shown.
  int Figure(bool newFormula, RunBatches batches) {
    ++figures;
    for (int i = 0; i < ROW_DRAWS; ++i) generator.Between(0, colorCount - 1);
    if (newFormula) {
      formula.assign(static_cast<std::size_t>(3 * colorCount - 2), 0);
      for (int& entry : formula) entry = generator.Between(0, colorCount - 1);
    }
    int shown = 0;
    while (shown < GENERATIONS) {
      Make(batches, shown);
      ++shown;
      if (!queued.empty()) ++takenDuringFigures;
      if (Take() == BTN_BACK) break;
    }
    Make(batches, shown);  // with the control panel's update
    return shown;
  }

  void Make(const RunBatches& batches, int generation) {
    const auto batch = batches.find(generation);
    if (batch != batches.end())
      queued.insert(queued.end(), batch->second.begin(), batch->second.end());
  }

  // One pass; returns the pictures it shows.
  int Pass(const RunBatches& batches) {
    switch (Take()) {
      case BTN_GO: formulaColors = colorCount; return Figure(true, batches) + 1;
      case BTN_REDRAW: return colorCount == formulaColors ? Figure(false, batches) + 1 : 0;
      case BTN_UP:
        if (colorCount == MAX_COLORS) return 0;
        ++colorCount;
        return 1;
      case BTN_DOWN:
        if (colorCount == MIN_COLORS) return 0;
        --colorCount;
        return 1;
      default: return 0;
    }
  }
};

class ClickFloodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUp(t.w, colorCount);
    t.w.UpdateBuffer();  // the start-up picture: from now on only the passes show
    SeedRandom(RUNS_SEED);
  }

  // RunPass without its 50 ms pause, which handles no message: 10,000 clicks would take minutes.
  void Pass() {
    ActOnButton(t.w, ButtonClicked(t.w), colorCount, formula, formulaColors);
    t.w.UpdateBuffer();
  }

  Click RandomClick() {
    std::uniform_real_distribution<double> share(0.0, 1.0);
    const clicktype type = share(random) < LEFT_SHARE ? LEFT_CLICK : RIGHT_CLICK;
    for (;;) {
      Click c{type, 0, 0};
      const double kind = share(random);
      if (kind < AIMED_SHARE) {
        std::uniform_int_distribution<std::size_t> which(0, std::size(AIMED_CONTROLS) - 1);
        const Region& r = AIMED_CONTROLS[which(random)].region;
        c.x = std::uniform_int_distribution<int>(r.left, r.right)(random);
        c.y = std::uniform_int_distribution<int>(r.top, r.bottom)(random);
      } else if (kind < AIMED_SHARE + EXTREME_SHARE) {
        std::uniform_int_distribution<std::size_t> which(0, std::size(EXTREMES) - 1);
        c.x = EXTREMES[which(random)];
        c.y = EXTREMES[which(random)];
      } else {
        c.x = std::uniform_int_distribution<int>(ANYWHERE_LEFT, ANYWHERE_RIGHT)(random);
        c.y = std::uniform_int_distribution<int>(ANYWHERE_TOP, ANYWHERE_BOTTOM)(random);
      }
      if (!EXIT_REGION.Holds(c.x, c.y)) return c;
    }
  }

  // At most `most` clicks, and no more than `room`.
  std::vector<Click> RandomBatch(int most, int room) {
    const int size = std::min(std::uniform_int_distribution<int>(1, most)(random), room);
    std::vector<Click> batch;
    for (int i = 0; i < size; ++i) batch.push_back(RandomClick());
    return batch;
  }

  void Queue(const std::vector<Click>& batch) {
    for (const Click& c : batch) t.display.QueueRelease(c.type, c.x, c.y);
    made += static_cast<int>(batch.size());
  }

  TestWindow t;
  int colorCount = START_COLORS;
  checkedvector<int> formula;
  int formulaColors = NO_FORMULA_COLORS;
  std::mt19937 random{FLOOD_SEED};
  int made = 0;
};

TEST_F(ClickFloodTest, EveryClickIsTakenOnceInOrderAndTheNextFigureIsExact) {
  Model model;
  int passes = 0;
  while (made < CLICKS || !model.queued.empty()) {
    if (made < CLICKS && (model.queued.empty() || random() % 4 == 0)) {
      const std::vector<Click> batch = RandomBatch(MAX_IDLE_BATCH, CLICKS - made);
      model.queued.insert(model.queued.end(), batch.begin(), batch.end());
      Queue(batch);
    }
    RunBatches batches;
    if (model.NextStartsAFigure()) {
      const int count = std::uniform_int_distribution<int>(0, MAX_RUN_BATCHES)(random);
      int room = CLICKS - made;  // batches after the figure's end are never made
      for (int i = 0; i < count && room > 0; ++i) {
        const int after = std::uniform_int_distribution<int>(0, LATEST_RUN_BATCH)(random);
        std::vector<Click>& batch = batches[after];
        batch = RandomBatch(MAX_RUN_BATCH, room);
        room -= static_cast<int>(batch.size());
      }
    }
    const int expectedShows = model.Pass(batches);

    const int before = t.display.Shows();
    t.display.OnShow([&](int shows) {
      const auto batch = batches.find(shows - before - 1);
      if (batch != batches.end()) Queue(batch->second);
    });
    Pass();
    t.display.OnShow(nullptr);
    ++passes;

    ASSERT_EQ(t.display.Shows() - before, expectedShows) << "pass " << passes;
    ASSERT_EQ(colorCount, model.colorCount) << "pass " << passes;
    ASSERT_EQ(formulaColors, model.formulaColors) << "pass " << passes;
    ASSERT_EQ(ToVector(formula), model.formula) << "pass " << passes;
  }

  EXPECT_EQ(made, CLICKS);
  int x = 0;
  int y = 0;
  EXPECT_EQ(t.w.GetMouseClick(x, y), NO_CLICK) << "a click left over at (" << x << ", " << y << ")";
  EXPECT_EQ(NextRandom(), model.generator.Next()) << "the figures made other draws";
  // The flood reached the program both between and during figures.
  EXPECT_GT(model.figures, 100);
  EXPECT_GT(model.takenDuringFigures, CLICKS / 4);

  SeedRandom(LAST_SEED);
  ActOnButton(t.w, BTN_GO, colorCount, formula, formulaColors);
  const ReferenceFigure expected = ComputeReferenceFigure(LAST_SEED, colorCount, nullptr);
  EXPECT_TRUE(FigureIs(t.display.Shown(), expected));
  EXPECT_EQ(ToVector(formula), expected.formula);
}

}  // namespace
