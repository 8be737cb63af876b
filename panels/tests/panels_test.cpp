// The panels pixel by pixel, on the headless window with buffering on: each box's outline ring
// and inside, the half-open coverage, the labels (located by drawing the same text alone on a
// blank window), the arrows, the grey bands, the formula digits and the repaints.
#include "panels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless_window.h"

namespace {

using namespace kaptest;

constexpr int W = WIDTH;
constexpr int H = HEIGHT;
constexpr int LABEL_SIZE = 30;  // the labels' font cell
constexpr int DIGIT_SIZE = 20;  // the formula digits' font cell
constexpr int LABEL_INSET = 2;  // a label's anchor from its box's corner
constexpr int DIGITS_PER_LINE = 75;
constexpr Rect WHOLE{0, 0, W, H};

// Which pixels a text covers, and which fully, found by drawing it alone in black on white.
class TextMask {
 public:
  TextMask(const std::string& text, int x, int y, int size) {
    TestWindow blank;
    blank.w.SetBuffering(true);
    blank.w.SetPen(BLACK, 1);
    blank.w.SetFont(size, 1, BY_NAME, "Arial");
    blank.w.DrawString(x, y, text);
    picture_ = blank.Canvas();
  }
  TextMask() : picture_(W, H, MakePixel(255, 255, 255)) {}  // no text

  bool Touches(int x, int y) const { return ColorAt(picture_, x, y) != WHITE; }
  bool Covers(int x, int y) const { return ColorAt(picture_, x, y) == BLACK; }

 private:
  Picture picture_;
};

struct Scene {
  const char* name;
  std::function<void(window&)> draw;
};

const Scene CONTROL_PANEL_FIRST{"DrawMainFirstTime", [](window& w) { DrawMain(w, true); }};
const Scene CONTROL_PANEL{"DrawMainAfterFigure", [](window& w) { DrawMain(w, false); }};
const Scene COUNT_SCENE{"DrawNumb", [](window& w) {
                        DrawMain(w, true);
                        DrawNumb(w, 5);
                      }};
const Scene RUN_PANEL{"DrawFunc", [](window& w) { DrawFunc(w); }};
const Scene FORMULA_STRIP{"DrawFormula", [](window& w) {
                            DrawFunc(w);
                            checkedvector<int> formula(4, 3);
                            DrawFormula(w, formula);
                          }};

struct BoxCase {
  const Scene* scene;
  const char* box;
  Rect area;  // as painted: half-open
  color pen;
  color brush;
  bool plainInside;   // false where other elements are drawn over the inside
  color beyond;       // what column x2 and row y2 keep
  std::string label;  // drawn LABEL_INSET in from the box's corner, cell 30, in labelPen
  color labelPen;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.scene->name << "/" << c.box; }

const std::vector<BoxCase> BOXES = {
    {&CONTROL_PANEL_FIRST, "PanelArea", PANEL_AREA, BLACK, GRAY, false, BLACK, "", BLACK},
    {&CONTROL_PANEL_FIRST, "Go", GO_BOX, WHITE, GREEN, true, GRAY, "GO", BLUE},
    {&CONTROL_PANEL_FIRST, "Exit", EXIT_BOX, WHITE, BLACK, true, GRAY, "EXIT", WHITE},
    {&CONTROL_PANEL_FIRST, "Colors", COLORS_BOX, YELLOW, GREEN, true, GRAY, "COLORS:", BLUE},
    {&CONTROL_PANEL, "ReDraw", REDRAW_BOX, WHITE, GREEN, true, GRAY, "ReDraw With Same Formula",
     BLUE},
    {&COUNT_SCENE, "Count", COUNT_BOX, YELLOW, GREEN, true, GRAY, "5", BLUE},
    {&RUN_PANEL, "FigureArea", FIGURE_AREA, WHITE, WHITE, true, BLACK, "", BLACK},
    {&RUN_PANEL, "PanelArea", PANEL_AREA, BLACK, GRAY, false, BLACK, "", BLACK},
    {&RUN_PANEL, "Back", BACK_BOX, ORANGE, YELLOW, true, GRAY, "BACK", RED},
    {&RUN_PANEL, "Colors", COLORS_BOX, YELLOW, GREEN, true, GRAY, "COLORS:", BLUE},
    {&FORMULA_STRIP, "Formula", FORMULA_BOX, WHITE, GREEN, true, GRAY, "Formula:", BLUE},
};

class PanelBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PanelBoxTest, RingInsideLabelAndHalfOpenEdges) {
  const BoxCase& c = GetParam();
  TestWindow t;
  t.w.SetBuffering(true);
  c.scene->draw(t.w);
  const Picture& canvas = t.Canvas();
  const int x1 = c.area.x;
  const int y1 = c.area.y;
  const int x2 = c.area.Right();
  const int y2 = c.area.Bottom();
  const TextMask text = c.label.empty() ? TextMask()
                                        : TextMask(c.label, x1 + LABEL_INSET, y1 + LABEL_INSET,
                                                   LABEL_SIZE);

  int labelPixels = 0;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      const color actual = ColorAt(canvas, x, y);
      if (text.Touches(x, y)) {
        if (text.Covers(x, y)) {
          ++labelPixels;
          ASSERT_EQ(actual, c.labelPen)
              << "label \"" << c.label << "\" at (" << x << ", " << y << ")";
        }
        continue;
      }
      const bool ring = x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1;
      if (ring) {
        ASSERT_EQ(actual, c.pen) << "outline at (" << x << ", " << y << ")";
      } else if (c.plainInside) {
        ASSERT_EQ(actual, c.brush) << "inside at (" << x << ", " << y << ")";
      }
    }
  }
  if (!c.label.empty()) {
    EXPECT_GT(labelPixels, 10) << "no solid pixel of \"" << c.label << "\"";
  }
  for (int y = y1; y < y2 && x2 < W; ++y) {
    if (text.Touches(x2, y)) continue;
    ASSERT_EQ(ColorAt(canvas, x2, y), c.beyond) << "column x2 at (" << x2 << ", " << y << ")";
  }
  for (int x = x1; x < x2 && y2 < H; ++x) {
    if (text.Touches(x, y2)) continue;
    ASSERT_EQ(ColorAt(canvas, x, y2), c.beyond) << "row y2 at (" << x << ", " << y2 << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelBoxTest, ::testing::ValuesIn(BOXES),
                         [](const ::testing::TestParamInfo<BoxCase>& p) {
                           return std::string(p.param.scene->name) + "_" + p.param.box;
                         });

class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override { t.w.SetBuffering(true); }
  const Picture& Canvas() const { return t.Canvas(); }
  TestWindow t;
};

struct ArrowPoint {
  int x, y;
  color expected;
};

// Pixels of the arrow over `r` (its triangle's bounding box) whose tip is at the top when `up`:
// the corners, edge midpoints and a base pixel in the pen; the inside in the brush; the grey
// beside the tip and past the base's ends.
std::vector<ArrowPoint> ArrowPoints(const Region& r, bool up) {
  const int tip = up ? r.top : r.bottom;
  const int base = up ? r.bottom : r.top;
  const int toTip = up ? -1 : 1;
  const int mid = Middle(r).x;
  const int half = (base + tip) / 2;
  return {
      {r.left, base, BLUE},
      {mid, tip, BLUE},
      {r.right, base, BLUE},
      {(r.left + mid) / 2, half, BLUE},
      {(mid + r.right) / 2, half, BLUE},
      {mid - 5, base, BLUE},
      {mid, half, GREEN},
      {mid, base + 2 * toTip, GREEN},
      {r.left + 10, base + toTip, GREEN},
      {r.right - 10, base + toTip, GREEN},
      {r.left + 1, tip - toTip, GRAY},
      {r.right - 1, tip - toTip, GRAY},
      {r.left - 1, base, GRAY},
      {r.right + 1, base, GRAY},
      {mid, tip + toTip, GRAY},
  };
}

// The arrows take the BLUE pen of the "COLORS:" label and the GREEN brush of its box.
TEST_F(PanelsTest, ArrowsAreBlueEdgedGreenTrianglesOnGrey) {
  DrawMain(t.w, true);
  for (const bool up : {true, false}) {
    for (const ArrowPoint& p : ArrowPoints(up ? UP_REGION : DOWN_REGION, up)) {
      EXPECT_EQ(ColorAt(Canvas(), p.x, p.y), p.expected)
          << (up ? "up" : "down") << " arrow at " << At(p.x, p.y);
    }
  }
  EXPECT_TRUE(AreaIs(Canvas(), ARROW_GAP, GRAY)) << "between the arrows";
}

TEST_F(PanelsTest, FirstControlPanelLeavesFormulaAndReDrawBandsPlainGrey) {
  DrawMain(t.w, true);
  EXPECT_TRUE(AreaIs(Canvas(), FORMULA_BAND, GRAY));
  EXPECT_TRUE(AreaIs(Canvas(), REDRAW_BAND, GRAY));
}

TEST_F(PanelsTest, RunPanelWipesFigureAreaAndControlPanelButtons) {
  DrawMain(t.w, false);
  DrawNumb(t.w, 6);
  t.w.SetPen(RED, 1);
  t.w.SetBrush(BLUE);
  t.w.DrawRectangle(FIGURE_AREA.x, FIGURE_AREA.y, FIGURE_AREA.Right(), FIGURE_AREA.Bottom(), FILLED,
                    0, 0);  // a previous figure
  DrawFunc(t.w);
  EXPECT_TRUE(AreaIs(Canvas(), FIGURE_AREA, WHITE));
  EXPECT_TRUE(AreaIs(Canvas(), GO_BOX, GRAY)) << "GO";
  EXPECT_TRUE(AreaIs(Canvas(), EXIT_BOX, GRAY)) << "EXIT";
  EXPECT_TRUE(AreaIs(Canvas(), COUNT_BOX, GRAY)) << "count box";
  const Rect aroundArrows{ARROWS.x - 5, ARROWS.y - 5, ARROWS.w + 9, ARROWS.h + 9};
  EXPECT_TRUE(AreaIs(Canvas(), aroundArrows, GRAY)) << "arrows";
  EXPECT_TRUE(AreaIs(Canvas(), REDRAW_BOX, GRAY)) << "ReDraw";
}

// The control panel repaints the whole panel area before drawing on it.
TEST_F(PanelsTest, ControlPanelCoversRunPanelCountAndFormula) {
  for (const bool firstTime : {true, false}) {
    TestWindow used;
    used.w.SetBuffering(true);
    DrawFunc(used.w);
    DrawNumb(used.w, 7);
    checkedvector<int> formula(22, 6);
    DrawFormula(used.w, formula);
    DrawMain(used.w, firstTime);
    TestWindow fresh;
    fresh.w.SetBuffering(true);
    DrawMain(fresh.w, firstTime);
    EXPECT_TRUE(SameArea(used.Canvas(), fresh.Canvas(), PANEL_AREA)) << "firstTime " << firstTime;
  }
}

TEST_F(PanelsTest, NewCountCoversTheOldOne) {
  DrawMain(t.w, true);
  DrawNumb(t.w, 8);
  DrawNumb(t.w, 7);
  TestWindow seven;
  seven.w.SetBuffering(true);
  DrawMain(seven.w, true);
  DrawNumb(seven.w, 7);
  TestWindow eight;
  eight.w.SetBuffering(true);
  DrawMain(eight.w, true);
  DrawNumb(eight.w, 8);
  ASSERT_FALSE(SameArea(eight.Canvas(), seven.Canvas(), WHOLE)) << "8 and 7 look alike";
  EXPECT_TRUE(SameArea(Canvas(), seven.Canvas(), WHOLE));
}

// The strip against the same box, label and digits drawn by hand on another window: each entry
// i anchored at (DIGIT_LEFT + 10 * (i mod 75), the label's top + 20 * (i div 75)) in the 20-pixel
// font.
class FormulaStripTest : public ::testing::TestWithParam<int> {};

TEST_P(FormulaStripTest, DigitsSitTenPixelsApartSeventyFiveToALine) {
  const int entries = GetParam();
  checkedvector<int> formula(entries);
  for (int i = 0; i < entries; ++i) formula[i] = (i * 5 + i / 7) % 8;

  TestWindow strip;
  strip.w.SetBuffering(true);
  DrawMain(strip.w, true);
  DrawFormula(strip.w, formula);

  TestWindow byHand;
  byHand.w.SetBuffering(true);
  DrawMain(byHand.w, true);
  byHand.w.SetPen(WHITE, 1);
  byHand.w.SetBrush(GREEN);
  byHand.w.DrawRectangle(FORMULA_BOX.x, FORMULA_BOX.y, FORMULA_BOX.Right(), FORMULA_BOX.Bottom(),
                         FILLED, 0, 0);
  byHand.w.SetPen(BLUE, 1);
  byHand.w.SetFont(LABEL_SIZE, 1, BY_NAME, "Arial");
  const int top = FORMULA_BOX.y + LABEL_INSET;
  byHand.w.DrawString(FORMULA_BOX.x + LABEL_INSET, top, "Formula:");
  byHand.w.SetFont(DIGIT_SIZE, 1, BY_NAME, "Arial");
  for (int i = 0; i < entries; ++i) {
    const int x = DIGIT_LEFT + DIGIT_PITCH * (i % DIGITS_PER_LINE);
    const int y = top + DIGIT_SIZE * (i / DIGITS_PER_LINE);
    byHand.w.DrawInteger(x, y, formula[i]);
  }
  EXPECT_TRUE(SameArea(strip.Canvas(), byHand.Canvas(), WHOLE));
}

// Empty, 2 colours, 8 colours, and long enough for a second and a third line.
INSTANTIATE_TEST_SUITE_P(Panels, FormulaStripTest, ::testing::Values(0, 4, 22, 76, 160));

}  // namespace
